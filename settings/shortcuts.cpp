/*
 * Creates or deletes a program shortcut so that its presence matches what is wanted, and shows a
 * message when that fails. UpdateSendToShortcut and SetDesktopShortcut choose the file name and
 * arguments and hand over to ApplyShortcut, which looks at the disk and calls Create only for a
 * missing shortcut. Create turns the texts into ANSI bytes, fills a fixed-size record and passes
 * it to a function bound at run time from a DLL. ShellLinkLibrary keeps that binding for later
 * calls.
 */
#include "settings/shortcuts.h"

#include <cstring>
#include <optional>

#include "common/ansi_path.h"
#include "common/libraries.h"
#include "common/text.h"
#include "ui/prompt.h"

namespace modShellLink {

// Codes 1 to 5 each name one failed step; other nonzero codes are read as a set of bits with a
// line for each. So 3 gives the QueryInterface line, 40 (8 + 32) gives the link target and working
// folder lines, and 6, which has none of the listed bits, gives the closing words alone.
std::wstring GetShellLinkErrorText(std::int32_t code) {
  if (code == 0) return L"ショートカット情報の登録または取得に成功しました。";
  static const wchar_t* const kSteps[] = {L"CoInitialize の実行に", L"CoCreateInstance の実行に",
                                          L"QueryInterface の実行に", L"ショートカットファイルの Save または Load に",
                                          L"Unicode への変換に"};
  static const struct {
    std::uint32_t bit;
    const wchar_t* line;
  } kBits[] = {{8, L"リンク先の設定または取得に"},
               {16, L"コマンドライン引数の設定または取得に"},
               {32, L"作業フォルダの設定または取得に"},
               {64, L"Description の設定または取得に"},
               {128, L"アイコンのパスおよびインデックスの設定または取得に"},
               {256, L"ショートカットキーの設定または取得に"},
               {512, L"実行時の大きさの設定または取得に"}};
  std::wstring message;
  if (code >= 1 && code <= 5) {
    message = std::wstring(kSteps[code - 1]) + L"\r\n";
  } else {
    const std::uint32_t bits = static_cast<std::uint32_t>(code);
    for (const auto& entry : kBits) {
      if (bits & entry.bit) message += std::wstring(entry.line) + L"\r\n";
    }
  }
  return message + L"失敗しました。";
}

corvane::SetShellLinkStatusProc ShellLinkLibrary::SetShellLinkStatus() {
  // A library that was missing may be put in place while the program runs: only a binding that
  // worked is kept.
  if (set_) return set_;
  module_.Attach(Libraries::LoadFound(fileName_));
  if (module_) {
    set_ = reinterpret_cast<corvane::SetShellLinkStatusProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_.Get(), "SetShellLinkStatus")));
  }
  // Also covers a file that loaded but does not export the function: it is let go, so the next
  // call starts again from LoadFound.
  if (!set_) module_.Close();
  return set_;
}

// Built on first use and shared by the calls that bring no library of their own, so a binding that
// worked serves them for the rest of the run.
ShellLinkLibrary& Corvane() {
  static ShellLinkLibrary library(L"Corvane.dll");
  return library;
}

}  // namespace modShellLink

namespace Module18 {
namespace {

void ShowFailure(const ShortcutProgram& program, const std::wstring& text) {
  ui::Prompt::Message(program.owner, text, ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
}

// A text of the record: the path's ANSI form (its short form when the code page cannot hold it)
// when that fits the field with its closing NUL.
std::optional<std::string> RecordText(const std::wstring& path) {
  const std::optional<std::string> bytes = AnsiPath::Bytes(path);
  if (!bytes || bytes->size() >= static_cast<size_t>(corvane::kTextBytes)) return std::nullopt;
  return bytes;
}

// The text has to be shorter than the field, since the copy takes size() + 1 bytes to include the
// closing NUL.
void Put(char (&field)[corvane::kTextBytes], const std::string& text) {
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// The length test picks out the root: "C:\" has three characters and stays whole, while
// "C:\Tools\" becomes "C:\Tools".
std::wstring WithoutTrailingBackslash(std::wstring folder) {
  // A drive root keeps its backslash: "C:" alone names the drive's current folder.
  if (folder.size() > 3 && folder.ends_with(L'\\')) folder.pop_back();
  return folder;
}

ShortcutResult Create(const std::wstring& linkPath, const std::wstring& folder, const std::wstring& fileName,
                      const std::wstring& arguments, const ShortcutProgram& program) {
  // The texts are converted before the library is touched, so one that cannot be converted ends
  // the call with a single message and nothing loaded.
  const std::optional<std::string> target = RecordText(program.programFile);
  const std::optional<std::string> workingFolder = RecordText(WithoutTrailingBackslash(program.programFolder));
  const std::optional<std::string> args = text::ToAnsiExact(arguments);
  // The shortcut does not exist yet: only its folder can have a short form.
  const std::optional<std::string> ansiFolder = AnsiPath::Bytes(folder);
  const std::optional<std::string> ansiName = text::ToAnsiExact(fileName);
  if (!target || !workingFolder || !args || !ansiFolder || !ansiName) {
    ShowFailure(program, L"プログラムのパスが長すぎるか、使えない文字を含むため、ショートカット\r\n" + linkPath +
                             L"\r\nを作成できません。");
    return ShortcutResult::Failed;
  }
  modShellLink::ShellLinkLibrary& library = program.library ? *program.library : modShellLink::Corvane();
  const corvane::SetShellLinkStatusProc set = library.SetShellLinkStatus();
  if (!set) {
    ShowFailure(program, library.FileName() + L" を読み込めないため、ショートカットを作成できません。");
    return ShortcutResult::Failed;
  }
  corvane::ShellLinkInfo info{};
  Put(info.Path, *target);
  Put(info.Arguments, *args);
  Put(info.WorkingDirectory, *workingFolder);
  // Joined from the folder's ANSI form, which may be a short name, so its spelling can differ from
  // the linkPath shown in messages.
  const std::string ansiLink = *ansiFolder + "\\" + *ansiName;
  const corvane::ShellLinkStatus status = set(ansiLink.c_str(), &info);
  if (status != corvane::kLinkOk) {
    ShowFailure(program, modShellLink::GetShellLinkErrorText(status));
    return ShortcutResult::Failed;
  }
  return ShortcutResult::Created;
}

}  // namespace

// Only existence is compared: a shortcut that is wanted and already there is left as it is,
// wherever it points.
ShortcutResult ApplyShortcut(bool wanted, const std::wstring& folder, const std::wstring& fileName,
                             const std::wstring& arguments, const ShortcutProgram& program) {
  // Without the folder the path would be "\name" at the root of the current drive.
  if (folder.empty()) return ShortcutResult::Unchanged;
  const std::wstring linkPath = folder + L"\\" + fileName;
  // Any entry of that name counts as present, even a folder, and a path whose attributes cannot be
  // read counts as absent.
  const bool present = GetFileAttributesW(linkPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!present && wanted) return Create(linkPath, folder, fileName, arguments, program);
  if (present && !wanted) {
    if (DeleteFileW(linkPath.c_str())) return ShortcutResult::Deleted;
    ShowFailure(program, L"ショートカット\r\n" + linkPath + L"\r\nを削除できませんでした。");
    return ShortcutResult::Failed;
  }
  return ShortcutResult::Unchanged;
}

ShortcutResult UpdateSendToShortcut(bool wanted, const std::wstring& sendToFolder, const ShortcutProgram& program) {
  return ApplyShortcut(wanted, sendToFolder, std::wstring(ui::kProgramName) + L".lnk", L"", program);
}

ShortcutResult SetDesktopShortcut(bool wanted, const std::wstring& kind, const std::wstring& desktopFolder,
                                  const ShortcutProgram& program) {
  // Only the exact text "Normal" chooses the plain shortcut; any other kind, an empty one
  // included, gets the one that starts the program with /DDMODE.
  if (kind == L"Normal")
    return ApplyShortcut(wanted, desktopFolder, std::wstring(ui::kProgramName) + L".lnk", L"", program);
  return ApplyShortcut(wanted, desktopFolder, L"TlwkEasyExtract.lnk", L"/DDMODE", program);
}

}  // namespace Module18
