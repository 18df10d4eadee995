#include "ui/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

#include "ui/prompt.h"

namespace Module2 {
namespace {

constexpr size_t kFileBufferChars = 250;
constexpr size_t kFolderResultChars = 256;

std::wstring ShowFileDialog(ui::PromptKind kind, HWND owner, const std::wstring& filter,
                            const std::wstring& initialDir) {
  ui::PromptRequest request;
  request.kind = kind;
  request.owner = owner;
  request.filter = filter;
  request.initialDir = initialDir;
  if (kind == ui::PromptKind::OpenFile) {
    request.title = L"ファイルを開く";
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  } else {
    request.title = L"ファイルを保存";
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  }
  request.bufferChars = kFileBufferChars;
  const ui::PromptAnswer answer = ui::Prompt::Show(request);
  // A path that leaves no room for its closing NUL in the buffer is a failed dialog.
  if (answer.button != IDOK || answer.text.empty() || answer.text.size() >= kFileBufferChars) return L"";
  std::wstring buffer = answer.text;
  buffer.resize(kFileBufferChars, L'\0');
  return buffer;
}

}  // namespace

std::wstring ShowOpenFileDialog(HWND owner, const std::wstring& filter, const std::wstring& initialDir) {
  return ShowFileDialog(ui::PromptKind::OpenFile, owner, filter, initialDir);
}

std::wstring ShowSaveFileDialog(HWND owner, const std::wstring& filter, const std::wstring& initialDir) {
  return ShowFileDialog(ui::PromptKind::SaveFile, owner, filter, initialDir);
}

std::wstring BrowseForFolder(HWND owner) {
  ui::PromptRequest request;
  request.kind = ui::PromptKind::Folder;
  request.owner = owner;
  request.text = L"フォルダの選択";
  request.flags = BIF_RETURNONLYFSDIRS;
  request.bufferChars = MAX_PATH;  // the platform may write that many characters
  const ui::PromptAnswer answer = ui::Prompt::Show(request);
  if (answer.button != IDOK) return L"";
  // The chosen folder is never cut: a longer one keeps one closing NUL.
  std::wstring buffer = answer.text;
  buffer.resize(std::max(kFolderResultChars, buffer.size() + 1), L'\0');
  return buffer;
}

}  // namespace Module2
