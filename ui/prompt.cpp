/*
 * Turns a prompt request into an answer: Show hands it to the installed responder, or else
 * AskPlatform picks the dialog by the request's kind. Message and Input fill in a request and
 * unpack its answer, so a responder sees them too. The input box is a dialog template assembled in
 * memory and run modally; a state struct on the caller's stack carries the texts in and the typed
 * text out. The responder is held as a plain pointer and not owned, so it must outlive its
 * installation.
 */
#include "ui/prompt.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "common/handles.h"
#include "common/libraries.h"

namespace ui {
namespace {

PromptResponder*& Responder() {
  static PromptResponder* responder = nullptr;
  return responder;
}

// --- The input box: a small dialog built in memory ------------------------------------------

constexpr WORD kInputEditId = 100;
constexpr WORD kInputPromptId = 101;

// Builds a DLGTEMPLATE with its items; every item starts on a DWORD boundary.
class DialogTemplate {
 public:
  // The dialog manager reads these fields by position, so the order of the appends is fixed.
  // DS_SETFONT makes it expect a point size and a typeface name after the title. itemCount must
  // equal the number of AddItem calls that follow.
  DialogTemplate(const std::wstring& title, short width, short height, WORD itemCount) {
    DLGTEMPLATE header{};
    header.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    header.cdit = itemCount;
    header.cx = width;
    header.cy = height;
    AppendBytes(&header, sizeof(header));
    AppendWord(0);  // no menu
    AppendWord(0);  // the standard dialog class
    AppendText(title);
    AppendWord(9);
    AppendText(L"MS UI Gothic");
  }

  void AddItem(WORD classAtom, WORD id, const std::wstring& text, DWORD style, short x, short y, short cx, short cy) {
    Align();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    AppendBytes(&item, sizeof(item));
    // 0xFFFF announces a predefined class atom in the next WORD, in place of a class name spelled
    // out as text.
    AppendWord(0xFFFF);
    AppendWord(classAtom);
    AppendText(text);
    AppendWord(0);  // no creation data
  }

  // Points into words_, so it holds only while this object lives and no further item is added.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void AppendBytes(const void* data, size_t size) {
    const auto* w = static_cast<const WORD*>(data);
    // Copies whole WORDs only, so size must be even; both template structs are 18 bytes, which
    // gives 9 WORDs.
    words_.insert(words_.end(), w, w + size / sizeof(WORD));
  }
  void AppendWord(WORD w) { words_.push_back(w); }
  void AppendText(const std::wstring& s) {
    words_.insert(words_.end(), s.begin(), s.end());
    words_.push_back(0);
  }
  void Align() {
    // One WORD of padding is enough. With the title "ABC" the part before the first item takes 9 +
    // 2 + 4 + 1 + 13 = 29 WORDs, so a zero is added and the item starts at WORD 30.
    if (words_.size() % 2) words_.push_back(0);
  }

  std::vector<WORD> words_;  // WORD-sized storage keeps the template WORD aligned; vector data is
                             // allocated with at least DWORD alignment
};

struct InputBoxState {
  std::wstring prompt;
  std::wstring text;
};

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; messages that arrive earlier must not use it.
  auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<InputBoxState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, kInputPromptId, state->prompt.c_str());
      SetDlgItemTextW(dialog, kInputEditId, state->text.c_str());
      // Selects the whole default text, so that typing replaces it.
      SendDlgItemMessageW(dialog, kInputEditId, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, kInputEditId));
      // FALSE keeps the focus set above; TRUE would let the dialog manager give it to the first
      // tab stop, the OK button.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(dialog, kInputEditId);
        // The extra character is room for the terminator, which GetWindowTextW leaves out of its
        // count: five characters typed need a buffer of 6, and the resize cuts it back to 5.
        std::wstring typed(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        typed.resize(static_cast<size_t>(GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size()))));
        state->text = std::move(typed);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Esc and the caption's close box arrive here too, as the same command.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

PromptAnswer ShowInputBox(const PromptRequest& request) {
  // The 4 must match the four AddItem calls below. Positions and sizes are in dialog units, which
  // scale with the font. The prompt and edit texts start empty and are set in WM_INITDIALOG.
  DialogTemplate dialog(request.title, 260, 90, 4);
  dialog.AddItem(0x0082, kInputPromptId, L"", SS_LEFT, 7, 7, 190, 50);
  dialog.AddItem(0x0080, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 7, 50, 14);
  dialog.AddItem(0x0080, IDCANCEL, L"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 203, 24, 50, 14);
  dialog.AddItem(0x0081, kInputEditId, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 68, 246, 14);

  InputBoxState state{request.text, request.defaultText};
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), request.owner, &InputBoxProc,
                                                 reinterpret_cast<LPARAM>(&state));
  // Also covers a dialog that could not be created, where the result is 0 or -1.
  if (result != IDOK) return {IDCANCEL, L""};
  return {IDOK, state.text};
}

// --- The platform's dialogs -----------------------------------------------------------------

PromptAnswer ShowFileDialog(const PromptRequest& request) {
  // The dialog takes its initial file name from this buffer; all zeros means none.
  std::wstring file(request.bufferChars, L'\0');
  std::wstring fileTitle(request.bufferChars, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = request.owner;
  ofn.hInstance = GetModuleHandleW(nullptr);
  // The filter holds embedded NULs, as in "Text", NUL, "*.txt", NUL; the terminator from c_str()
  // adds the second NUL that ends the list.
  ofn.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = fileTitle.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
  ofn.lpstrInitialDir = request.initialDir.empty() ? nullptr : request.initialDir.c_str();
  ofn.lpstrTitle = request.title.c_str();
  ofn.Flags = request.flags;
  // Both functions have the same signature, so one type serves for either name.
  const auto show = Libraries::System<decltype(GetOpenFileNameW)>(
      L"comdlg32.dll", request.kind == PromptKind::OpenFile ? "GetOpenFileNameW" : "GetSaveFileNameW");
  // A missing function, a cancel and a dialog error all come back as IDCANCEL.
  if (!show || !show(&ofn)) return {IDCANCEL, L""};
  return {IDOK, file.substr(0, file.find(L'\0'))};
}

PromptAnswer ShowFolderDialog(const PromptRequest& request) {
  win::ComScope com;
  BROWSEINFOW info{};
  info.hwndOwner = request.owner;
  info.lpszTitle = request.text.c_str();
  info.ulFlags = request.flags;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (!item) return {IDCANCEL, L""};
  // The platform may write MAX_PATH characters into the buffer.
  std::wstring path(std::max<size_t>(request.bufferChars, MAX_PATH), L'\0');
  // The path must be read before the item list is freed.
  const BOOL hasPath = SHGetPathFromIDListW(item, path.data());
  CoTaskMemFree(item);
  // A chosen item without a file system path still answers IDOK, with an empty text, so callers
  // must check the text as well.
  return {IDOK, hasPath ? path.substr(0, path.find(L'\0')) : L""};
}

PromptAnswer AskPlatform(const PromptRequest& request) {
  switch (request.kind) {
    case PromptKind::Message:
      // A message box that cannot be shown gives button 0, which is neither IDOK nor IDCANCEL.
      return {MessageBoxW(request.owner, request.text.c_str(), request.title.c_str(), request.style), L""};
    case PromptKind::Input: return ShowInputBox(request);
    case PromptKind::OpenFile:
    case PromptKind::SaveFile: return ShowFileDialog(request);
    case PromptKind::Folder: return ShowFolderDialog(request);
  }
  return {};
}

}  // namespace

namespace Prompt {

PromptAnswer Show(const PromptRequest& request) {
  if (PromptResponder* responder = Responder()) return responder->Answer(request);
  return AskPlatform(request);
}

int Message(HWND owner, const std::wstring& text, const std::wstring& title, UINT style) {
  PromptRequest request;
  request.kind = PromptKind::Message;
  request.owner = owner;
  request.text = text;
  request.title = title;
  request.style = style;
  return Show(request).button;
}

std::wstring Input(HWND owner, const std::wstring& prompt, const std::wstring& title, const std::wstring& defaultText) {
  PromptRequest request;
  request.kind = PromptKind::Input;
  request.owner = owner;
  request.text = prompt;
  request.title = title;
  request.defaultText = defaultText;
  const PromptAnswer answer = Show(request);
  // Cancelling and confirming an empty text look alike here; a caller that must tell them apart
  // uses Show and its button.
  return answer.button == IDOK ? answer.text : L"";
}

PromptResponder* SetResponder(PromptResponder* responder) { return std::exchange(Responder(), responder); }

}  // namespace Prompt
}  // namespace ui
