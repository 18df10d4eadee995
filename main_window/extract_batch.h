// The batch as a plain function over the queued paths, and the pieces the Start command, the
// pre-scan and the batch share: what they show and ask while they run, the batch clock, and how a
// queued path is looked at before anything is run for it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "main_window/command_lines.h"

namespace ExtractBatch {

// What the batch and the pre-scan show and ask while they run. The main window puts it into its
// status bar; tests record it. Every member does nothing by default, except Message, which asks
// through ui::Prompt.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Status(const std::wstring& text);      // status panel 1
  virtual void Repaint();                             // no messages may flow for a while: draw now
  virtual void SizeStatus(const std::wstring& text);  // status panel 3 (pre-scan)
  // Pre-scan: the entry at `position` among those still queued leaves the list.
  virtual void Removed(size_t position);
  virtual void ClockStarted();  // batch: the first archive is about to begin
  // A box titled with the program's name; the button chosen.
  virtual int Message(const std::wstring& text, UINT style);
  // Batch: asked before each archive; true ends the batch there.
  virtual bool StopRequested();
};

// The batch settings, read once per batch for a start mode ("NORMAL", "DDMODE", other).
struct Settings {
  int folderMode = 2;  // 0 automatic, 1 a folder named after each archive, 2 none
  bool deleteAfterSuccess = false;
  BatchCommandLines::StepOptions step;  // flat, overwrite confirmation, ZIP route, error skip
};
Settings ReadSettings(const std::wstring& modeType);

struct Result {
  bool emptyList = false;  // nothing queued: told, and the clock never started
  size_t taken = 0;        // entries begun, from the first; a stop leaves the rest queued
  int32_t successes = 0;
  std::vector<std::wstring> failed;     // begun and not extracted: missing, refused or failed
  std::vector<std::wstring> undeleted;  // extracted, but not deleted as asked: it failed, or was held back
  // For the error log, in list order: every archive not extracted with its cause, every one kept
  // although deletion was asked with its reason, and those a stop left unbegun.
  std::vector<std::wstring> logLines;
  std::wstring endText;  // status panel 1 at the end (empty for an empty list)
};

// The end of a batch: how many archives were extracted ("N個のファイルを解凍完了！"), then, when there
// were any, how many were not and how many were kept although deletion was asked.
std::wstring EndText(int32_t extracted, size_t notExtracted, size_t kept);

// A file as the batch saw it at its path: its index on the volume, size, last write and change
// time. The path stays the same, so its volume does.
struct FileState {
  long long index = 0;
  long long size = 0;
  long long lastWrite = 0;
  long long changeTime = 0;  // the platform's own: any write moves it, and no archiver sets it back

  bool operator==(const FileState&) const = default;
};
// The file at `path` itself (never what a link there points to); nothing when it cannot be read.
std::optional<FileState> StateOf(const std::wstring& path);

class RunFolders;

// Extracts `entries` in turn, as `settings` ask; `owner` is the archivers' owner window. With a
// fixed target every archive goes to `targetFolder`, otherwise to its own folder. `folders` holds
// what the run this batch belongs to has used so far.
Result Run(const std::vector<std::wstring>& entries, const Settings& settings, bool fixedTarget,
           const std::wstring& targetFolder, Sink& sink, HWND owner, RunFolders& folders);

// The folders one run (a Start, with every round of an easy extraction) made or extracted into, own
// folders or not, each with the archive that used it. A folder that one archive used is never used
// for another: an own folder then gets the first of "name (2)", "name (3)", ... that is not there,
// and an archive extracted straight into the target whose top folder it is gets an own folder. Only
// a folder that was there before the run, and is not used yet, is used as it is.
class RunFolders {
 public:
  struct Choice {
    std::wstring folder;   // where the archive goes; empty when refused
    std::wstring refusal;  // the message when refused
    bool made = false;     // made for this archive
  };
  // The own folder of `archive` (whose state is `archiveState`) inside `target` (absolute), made when
  // it is not there. An own folder this run used for the same archive file is used again. A file name
  // without an extension to cut gives none: `target` itself. A name that would not make a folder
  // directly inside `target` (empty, only dots and blanks) is refused.
  Choice Prepare(const std::wstring& archive, const std::optional<FileState>& archiveState,
                 const std::wstring& target);
  // The archive given `choice` was not extracted: a folder made for it goes again while it is empty.
  void Abandon(const Choice& choice);

  // Whether `folder`, there now, was used in this run for another archive than the one of `archiveState`.
  bool UsedForAnother(const std::wstring& folder, const std::optional<FileState>& archiveState) const;
  // The archive of `archiveState` was extracted into `folder` (when it is there).
  void Record(const std::wstring& folder, const std::optional<FileState>& archiveState);

 private:
  struct Use {
    std::wstring folder;  // as the run named it
    std::optional<FileState> archive;
  };
  enum class Users { None, OnlyThis, Another };
  Users UsersOf(const std::wstring& folder, const std::optional<FileState>& archiveState) const;

  std::vector<Use> used_;
};

// Whether a target folder is too long for the archivers' path buffers, in its own form and in its
// short form (a folder not there yet has none).
bool TargetTooLong(const std::wstring& folder);

// The local date and time now, as the batch clock keeps it (StartTime).
std::chrono::system_clock::time_point Now();

// Elapsed time as "hh:nn:ss"; the hours wrap at 24.
std::wstring ElapsedText(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point now);

// The absolute form of a path; a bare drive ("C:") is its root ("C:\"), not the drive's current
// folder. Paths handed to an archiver are made absolute, so none begins with "-".
std::wstring AbsolutePath(const std::wstring& path);

// Whether a path holds a double quote or a control character, either of which would change the
// command line an archiver receives.
bool HasUnsafeCharacters(const std::wstring& path);

}  // namespace ExtractBatch
