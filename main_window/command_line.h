// What start-up learns about this run: the start mode from the command line, the program folder,
// the window title.
#pragma once

#include <optional>
#include <string>

namespace StartUp {

struct StartMode {
  std::wstring modeType;  // "NORMAL", "DDMODE" or "DDMODE_SETTING"
  std::wstring passedOn;  // the path list handed to the queue (or to the running instance)
};

// Reads the command-line text (what follows the program's own name). The switch "/DDMODE" is
// matched case-sensitively; followed by paths it asks for an easy extraction, which becomes a
// normal start when another instance is already running (that one only queues the paths).
StartMode ReadCommandLine(const std::wstring& commandText, bool anotherInstanceRunning);

// What follows the program's own name in the process's command line.
std::wstring ProgramArguments();

// The program's own folder as the platform reports it (no trailing backslash added).
std::wstring ProgramFolder();
// Tests run the start-up in a folder of their own (nullopt restores the real one).
void OverrideProgramFolder(std::optional<std::wstring> folder);

// "Tallowick v1.4.9": the main window's title, by which a second start finds the first.
std::wstring ProgramTitle();

}  // namespace StartUp
