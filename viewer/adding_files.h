// Adding the files dropped on the viewer to its archive: the archiver list, the command of each
// archive type, the staging folder "ArcFiles". Plain functions the folder-tree window calls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace AddingFiles {

// The refusal of a drop that holds two files of one name (from different folders): added one
// after the other, or staged side by side, the second would replace the first in the archive.
// Names compare as the platform compares them; none when every name is its own.
std::optional<std::wstring> SameNameRefusal(const std::vector<std::wstring>& paths);

// The number of lines of the drop list "addlist.tmp" in the program folder; blank lines do not count.
int GetFileNumFromListAddList(const std::wstring& myPath);

// The folder inside the archive that a node's full path names: "" for "<ROOT>", else the text after
// "<ROOT>\"; nothing for a path that does not start at the root.
std::optional<std::wstring> ChosenFolder(const std::wstring& nodePath);

// Whether `chosen` (folders joined by "\") may receive files: every part a usable folder name.
bool IsSafeChosenFolder(const std::wstring& chosen);

// The full path of the folder below the staging folder `staging` (a full path without a trailing
// "\") that receives the copies for `chosen`; none when it would not lie below the staging folder.
std::optional<std::wstring> StagedFolder(const std::wstring& staging, const std::wstring& chosen);

// How one archive type adds.
enum class AddTool { Unlha, Zip, SevenZip, Bga, Rk };
struct AddRoute {
  AddTool tool;
  std::wstring verb;  // with its trailing blank; unused by rk.exe
  std::wstring tail;
  bool staged;  // through "ArcFiles"
};

// The route for an archive (by its extension, any case), the presence flags and [GENERAL] Use7Zip,
// into the chosen folder ("" the root). Nothing when the type has no add command or its archiver is
// absent; `unsupported` then tells whether the type itself has none.
std::optional<AddRoute> ChooseAddRoute(const std::wstring& archive, const std::wstring& chosen, bool& unsupported);

// The command line of one call. `sourceFolder` has no trailing "\"; `myPath` has one.
std::wstring AddCommandLine(const AddRoute& route, const std::wstring& archive, const std::wstring& chosen,
                            const std::wstring& sourceFolder, const std::wstring& myPath);

// The bytes of "addlist2.tmp" for these dropped paths (as the code page holds them): the full paths
// for rk.exe, else each file name in double quotes; CR LF after every line.
std::string ArchiverListBytes(const std::vector<std::wstring>& paths, bool fullPaths);

// The outcome of one add: the files added (0 failed), the files not added after a part went in
// (the calls for some source folders succeeded, a later one failed), and what the user is to be
// told first, if anything, in a critical box.
struct AddOutcome {
  int added = 0;
  int notAdded = 0;
  std::wstring notice;
};

// What the status bar and, on any failure, the critical box say of an outcome.
std::wstring OutcomeText(const AddOutcome& outcome);

// Adds the files of the drop list in `myPath` to `archive`, into the folder `nodePath` names; the
// archiver calls are owned by `owner`. Never throws.
AddOutcome AddFilesToArchive(const std::wstring& nodePath, const std::wstring& archive, const std::wstring& myPath,
                             HWND owner);

}  // namespace AddingFiles
