#include "viewer/adding_files.h"

#include <exception>
#include <map>
#include <set>

#include "archivers/archive_types.h"
#include "archivers/console_archivers.h"
#include "archivers/console_runner.h"
#include "common/ansi_path.h"
#include "common/execute.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/library_line.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "viewer/archive_tree.h"

namespace AddingFiles {
namespace {

constexpr wchar_t kDropList[] = L"addlist.tmp";
constexpr wchar_t kArchiverList[] = L"addlist2.tmp";
constexpr wchar_t kStaging[] = L"ArcFiles";
constexpr wchar_t kRootPrefix[] = L"<ROOT>\\";

// The drop list's paths without their double quotes; blank lines are left out.
std::vector<std::wstring> ReadDropList(const std::wstring& myPath) {
  std::vector<std::wstring> paths;
  for (std::string line : ConsoleOutput::ReadLines(myPath + kDropList)) {
    std::erase(line, '"');
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    paths.push_back(text::FromAnsi(line));
  }
  return paths;
}

// Whether `path` lies strictly below `folder` (both full paths, `folder` without a trailing "\").
bool LiesBelow(const std::wstring& path, const std::wstring& folder) {
  if (path.size() <= folder.size() + 1 || path[folder.size()] != L'\\') return false;
  return CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

// Copies every dropped file into the staging folder's `chosen` folder; a notice when one cannot be.
std::optional<std::wstring> CopyFilesToArcFiles(const std::wstring& staging, const std::wstring& chosen,
                                                const std::vector<std::wstring>& files) {
  const std::optional<std::wstring> staged = StagedFolder(staging, chosen);
  if (!staged) return L"追加先のフォルダ名が正しくありません。";
  const std::wstring& target = *staged;
  try {
    Module5::MakeFolderTree(target + L"\\");
  } catch (const std::exception&) {
    return L"作業フォルダを作成できません。\r\n" + target;
  }
  for (const std::wstring& file : files) {
    const std::wstring copy = target + L"\\" + Module5::GetFileName(file);
    if (!CopyFileW(file.c_str(), copy.c_str(), FALSE)) return L"ファイルをコピーできません。\r\n" + file;
  }
  return std::nullopt;
}

// A path as the archiver takes it: as the code page names it, whole or in its short form, and for a
// library within `maxBytes`; otherwise nothing, and `notice` says why.
std::optional<std::wstring> ForArchiver(const std::wstring& path, std::optional<size_t> maxBytes,
                                        std::wstring& notice) {
  std::optional<std::wstring> usable = LibraryLine::HasUnsafeCharacters(path) ? std::nullopt : AnsiPath::Usable(path);
  if (!usable) {
    notice = L"このファイル名は扱えません。\r\n" + path;
    return std::nullopt;
  }
  if (maxBytes) usable = AnsiPath::Usable(path, *maxBytes);
  if (!usable) notice = L"パスが長すぎてアーカイバに渡せないため、追加を中止しました。\r\n" + path;
  return usable;
}

// Runs one command; true when the archiver reports success.
bool RunAdd(const AddRoute& route, const std::wstring& commandLine, HWND owner) {
  if (route.tool == AddTool::Rk) return ConsoleArchivers::RunAndWait(commandLine, owner);
  const std::optional<std::string> bytes = text::ToAnsiExact(commandLine);
  if (!bytes) return false;
  ArchiveTypes::Archiver archiver = ArchiveTypes::Archiver::UnLha32;
  switch (route.tool) {
    case AddTool::Zip: archiver = ArchiveTypes::Archiver::Zip32J; break;
    case AddTool::SevenZip: archiver = ArchiveTypes::Archiver::SevenZip32; break;
    case AddTool::Bga: archiver = ArchiveTypes::Archiver::Bga32; break;
    default: break;
  }
  return ArchiveTypes::Library(archiver).Command(owner, *bytes) == 0;
}

AddOutcome Failed(std::wstring notice = L"") { return AddOutcome{0, 0, std::move(notice)}; }

}  // namespace

std::wstring OutcomeText(const AddOutcome& outcome) {
  if (outcome.added == 0) return L"ファイル追加失敗";
  const std::wstring added = std::to_wstring(outcome.added) + L"ファイル追加";
  return outcome.notAdded == 0 ? added : added + L"、" + std::to_wstring(outcome.notAdded) + L"ファイル追加失敗";
}

std::optional<std::wstring> SameNameRefusal(const std::vector<std::wstring>& paths) {
  std::set<std::wstring> names;
  for (const std::wstring& path : paths) {
    const std::wstring name = Module5::GetFileName(path);
    if (!names.insert(text::Lower(name)).second) {
      return L"同じ名前のファイルが複数あるため、追加できません。\r\n" + name;
    }
  }
  return std::nullopt;
}

int GetFileNumFromListAddList(const std::wstring& myPath) { return static_cast<int>(ReadDropList(myPath).size()); }

std::optional<std::wstring> ChosenFolder(const std::wstring& nodePath) {
  if (nodePath == L"<ROOT>") return L"";
  if (!nodePath.starts_with(kRootPrefix)) return std::nullopt;
  return nodePath.substr(std::size(kRootPrefix) - 1);
}

std::optional<std::wstring> StagedFolder(const std::wstring& staging, const std::wstring& chosen) {
  const std::wstring target = FileSystem::FullPath(staging + L"\\" + chosen);
  // Checked on the full path: whatever the name holds, nothing is made, copied or later removed
  // outside the staging folder.
  if (!LiesBelow(target, staging)) return std::nullopt;
  return target;
}

bool IsSafeChosenFolder(const std::wstring& chosen) {
  return chosen.empty() || ArchiverDLL_TreeViewer::IsUsableFolderName(chosen);
}

std::optional<AddRoute> ChooseAddRoute(const std::wstring& archive, const std::wstring& chosen, bool& unsupported) {
  const ProgramContext& context = programContext();
  const std::wstring extension = text::Lower(Module5::GetExtension(archive));
  const bool root = chosen.empty();
  unsupported = false;
  if (extension == L"lzh") {
    if (!context.IsUnLha32) return std::nullopt;
    return AddRoute{AddTool::Unlha, L"a -x ", L"", false};
  }
  if (extension == L"zip") {
    if (Module4::ReadSettingInt(Setting::General::Use7Zip) == 0 && context.IsZip32J && context.IsZip32) {
      return root ? AddRoute{AddTool::Zip, L"-u -S -D ", L"", false}
                  : AddRoute{AddTool::Zip, L"-u -S -D -r ", L"", true};
    }
    if (!context.Is7Zip32) return std::nullopt;
    return root ? AddRoute{AddTool::SevenZip, L"a -tzip ", L"", false}
                : AddRoute{AddTool::SevenZip, L"a -tzip -r ", L" -ms=off", true};
  }
  if (extension == L"7z") {
    if (!context.Is7Zip32) return std::nullopt;
    return AddRoute{AddTool::SevenZip, root ? L"a -t7z " : L"a -t7z -r ", L" -ms=off", !root};
  }
  if (extension == L"bza" || extension == L"gza") {
    if (!context.IsBGA32) return std::nullopt;
    return AddRoute{AddTool::Bga, root ? L"a -a " : L"a -a -r ", L"", !root};
  }
  if (extension == L"rk") {
    if (!context.IsRKEXE) return std::nullopt;
    return AddRoute{AddTool::Rk, L"", L"", false};
  }
  unsupported = true;
  return std::nullopt;
}

std::wstring AddCommandLine(const AddRoute& route, const std::wstring& archive, const std::wstring& chosen,
                            const std::wstring& sourceFolder, const std::wstring& myPath) {
  if (route.tool == AddTool::Rk) return ConsoleArchivers::RkAddLine(archive, myPath + kArchiverList);
  using LibraryLine::Quoted;
  const std::wstring quotedArchive = Quoted(archive);
  const std::wstring list = Quoted(L"@" + myPath + kArchiverList);
  if (route.staged) {
    return route.verb + quotedArchive + L" " + LibraryLine::QuotedFolder(myPath + kStaging) + L" *.*" + route.tail;
  }
  const std::wstring source = LibraryLine::QuotedFolder(sourceFolder);
  if (route.tool == AddTool::Unlha && !chosen.empty()) {
    return route.verb + quotedArchive + L"  -jb" + Quoted(chosen) + L" " + source + L" " + list;
  }
  return route.verb + quotedArchive + L" " + source + L" " + list + route.tail;
}

std::string ArchiverListBytes(const std::vector<std::wstring>& paths, bool fullPaths) {
  std::string bytes;
  for (const std::wstring& path : paths) {
    const std::string line = text::ToAnsi(fullPaths ? path : L"\"" + Module5::GetFileName(path) + L"\"");
    bytes += line + "\r\n";
  }
  return bytes;
}

AddOutcome AddFilesToArchive(const std::wstring& nodePath, const std::wstring& archive, const std::wstring& myPath,
                             HWND owner) {
  try {
    const std::optional<std::wstring> chosen = ChosenFolder(nodePath);
    if (!chosen || !IsSafeChosenFolder(*chosen) || !text::ToAnsiExact(*chosen)) {
      return Failed(L"追加先のフォルダ名が正しくありません。");
    }
    bool unsupported = false;
    const std::optional<AddRoute> route = ChooseAddRoute(archive, *chosen, unsupported);
    if (!route) return Failed(unsupported ? L"対応していない形式のファイルです" : L"");

    // Every name goes to the archiver in a form the code page holds, or the add does not start:
    // a look-alike would name another file.
    std::vector<std::wstring> files;
    for (const std::wstring& dropped : ReadDropList(myPath)) {
      std::optional<std::wstring> usable = AnsiPath::Usable(dropped);
      if (!usable) return Failed(L"このファイル名は扱えません。\r\n" + dropped);
      files.push_back(std::move(*usable));
    }
    if (auto refusal = SameNameRefusal(files)) return Failed(*refusal);
    // The libraries copy the archive's path, the list file's and the folder the files come from into
    // buffers of their own; rk.exe has no such limit.
    const bool toLibrary = route->tool != AddTool::Rk;
    const auto limit = [toLibrary](size_t bytes) { return toLibrary ? std::optional<size_t>(bytes) : std::nullopt; };
    std::wstring notice;
    const std::optional<std::wstring> archivePath = ForArchiver(archive, limit(AnsiPath::kArchiverPathBytes), notice);
    if (!archivePath) return Failed(notice);
    // The program folder goes out with the list file's name after it, and with the staging folder's.
    const std::optional<std::wstring> programFolder =
        ForArchiver(myPath, limit(AnsiPath::kArchiverPathBytes - (std::size(kArchiverList) - 1)), notice);
    if (!programFolder) return Failed(notice);
    if (files.empty()) return Failed();

    const std::wstring listPath = myPath + kArchiverList;
    const std::wstring staging = FileSystem::FullPath(myPath + kStaging);
    // Emptied before and after: what a failed add left must never go into the next archive.
    FileSystem::DeleteFolderTree(staging);
    struct Cleanup {
      const std::wstring& folder;
      ~Cleanup() { FileSystem::DeleteFolderTree(folder); }
    } cleanup{staging};

    // One call per folder the files come from: a list form names the files relative to one folder.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> calls;
    if (route->staged || route->tool == AddTool::Rk) {
      calls.emplace_back(L"", files);
    } else {
      std::map<std::wstring, size_t> byFolder;
      for (const std::wstring& file : files) {
        const std::wstring folder = Module5::GetParentFolder(file);
        const auto [at, added] = byFolder.emplace(text::Lower(folder), calls.size());
        if (added) calls.emplace_back(folder, std::vector<std::wstring>{});
        calls[at->second].second.push_back(file);
      }
    }
    for (auto& [folder, group] : calls) {
      if (folder.empty()) continue;
      const std::optional<std::wstring> source = ForArchiver(folder, limit(AnsiPath::kArchiverFolderBytes), notice);
      if (!source) return Failed(notice);
      folder = *source;
    }
    if (route->staged) {
      if (auto copyNotice = CopyFilesToArcFiles(staging, *chosen, files)) return Failed(*copyNotice);
    }

    // A call that fails after others went in leaves their files in the archive: they are reported
    // with what was not added, so that the message agrees with the listing.
    int added = 0;
    for (const auto& [folder, group] : calls) {
      const int rest = static_cast<int>(files.size()) - added;
      if (!FileSystem::WriteWholeFile(listPath, ArchiverListBytes(group, route->tool == AddTool::Rk))) {
        return AddOutcome{added, added ? rest : 0, L"ファイルを書き込めません。\r\n" + listPath};
      }
      const std::wstring line = AddCommandLine(*route, *archivePath, *chosen, folder, *programFolder);
      if (!RunAdd(*route, line, owner)) return AddOutcome{added, added ? rest : 0, L""};
      added += static_cast<int>(group.size());
    }
    return AddOutcome{added, 0, L""};
  } catch (const std::exception&) {
    return Failed(L"ファイルを追加できませんでした。");
  }
}

}  // namespace AddingFiles
