// The process launcher: every outside program the program starts goes through cExecute::ShellX,
// every folder window it opens through cExecute::OpenFolder, every document or web address through
// cExecute::OpenDocument.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

class cExecute {
 public:
  // Starts the program that the command line names first, by its full path, as a process; never
  // through the shell, never a bare or relative name (the platform would search for it, the current
  // folder first), never a folder. With `blnWait` it returns only when the started program has ended,
  // processing window messages meanwhile. True when a process was started.
  bool ShellX(const std::wstring& strCommandLine, int WindowStyle, HWND lngOwnerhWnd, bool blnWait);

  // Opens a folder window on `folder` when it is named in full and is, at this moment, a folder: the
  // file manager of the Windows folder is started by its full path (through ShellX) with the folder
  // as its argument, quoted and ending in "\", which no shell or file manager completes to a file or
  // a program of a like name ("C:\x\gone" to "C:\x\gone.exe"). Otherwise nothing is started, nothing
  // is said, and the result is false.
  bool OpenFolder(const std::wstring& folder, int WindowStyle, HWND lngOwnerhWnd);

  // Asks the shell to open a document or web address with the application registered for it, and
  // only when one is (HasRegisteredApplication). Never falls back to a process start: a document is
  // never run as a program, whatever its name. True when opened.
  bool OpenDocument(const std::wstring& path, int WindowStyle, HWND lngOwnerhWnd);

  // After a waited run: the exit code of the program, when there was a process to ask.
  std::optional<DWORD> ExitCode() const { return exitCode_; }

  // The program and parameter parts of a command line: the program is the text between the opening
  // double quote and the next one, or else the text up to the first blank, without its quotes; the
  // parameters are what follows after one blank.
  static std::pair<std::wstring, std::wstring> SplitCommandLine(const std::wstring& commandLine);

  // Whether the shell has an application registered to open the document by its extension, or the
  // web address by its scheme ("https"). A file without one is not to be opened at all: the shell
  // (Wine's, for one) would start it as a program whatever its name.
  static bool HasRegisteredApplication(const std::wstring& path);

  // Tests observe starts through a hook; one that returns a value replaces the start (the value is
  // ShellX's result), nullopt lets the start go ahead. An empty hook removes it.
  struct Launch {
    std::wstring commandLine;
    int windowStyle;
    HWND owner;
    bool wait;
    ULONG shellFlags;       // the SEE_MASK_ flags of the shell request; 0 for a process start
    std::wstring file;      // the program to start (as the line names it) or what the shell opens
    bool document = false;  // OpenDocument: no process start when the shell refuses
  };
  using Hook = std::function<std::optional<bool>(const Launch&)>;
  static Hook SetHook(Hook hook);

  // Waits for a process started elsewhere as ShellX waits (messages flowing, at least one pass);
  // ExitCode() gives its code afterwards.
  void WaitFor(HANDLE process);

  // With true, every wait in progress ends at its next pass and every later one at its first, until
  // called with false: the user closes the program while a program it started still runs. That
  // program is left to run; the wait ends with no exit code and Abandoned() says so.
  static void AbandonWaits(bool abandon);
  // Whether the last wait ended before its process did.
  bool Abandoned() const { return abandoned_; }

 private:
  std::optional<DWORD> exitCode_;
  bool abandoned_ = false;
};
