// The one door for every modal interaction: message boxes, the input box, the file and folder
// dialogs. Production shows the platform's dialogs; a test installs a responder that answers them.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// The title of the program's message boxes.
inline constexpr wchar_t kProgramName[] = L"Tallowick";

enum class PromptKind { Message, Input, OpenFile, SaveFile, Folder };

struct PromptRequest {
  PromptKind kind = PromptKind::Message;
  HWND owner = nullptr;
  std::wstring title;             // caption of the box or dialog
  std::wstring text;              // message, input-box prompt, or the folder dialog's instruction
  UINT style = 0;                 // message box: MB_ buttons, icon and default button
  std::wstring defaultText;       // input box: the text it starts with
  std::wstring filter;            // file dialogs: description and pattern pairs, each NUL-terminated
  std::wstring initialDir;        // file dialogs
  DWORD flags = 0;                // file dialogs: OFN_ flags; folder dialog: BIF_ flags
  size_t bufferChars = MAX_PATH;  // file and folder dialogs: the room for the chosen path
};

struct PromptAnswer {
  int button = IDCANCEL;  // message box: the button chosen; other prompts: IDOK or IDCANCEL
  std::wstring text;      // input box: the text typed; dialogs: the chosen path
};

class PromptResponder {
 public:
  virtual ~PromptResponder() = default;
  virtual PromptAnswer Answer(const PromptRequest& request) = 0;
};

namespace Prompt {

// Any prompt; the platform's answer, or the installed responder's.
PromptAnswer Show(const PromptRequest& request);

// A message box; returns the button chosen (IDOK, IDYES, ...).
int Message(HWND owner, const std::wstring& text, const std::wstring& title, UINT style);

// An input box; returns the text typed, or "" when cancelled.
std::wstring Input(HWND owner, const std::wstring& prompt, const std::wstring& title,
                   const std::wstring& defaultText = L"");

// Installs a responder (nullptr restores the platform) and returns the previous one.
PromptResponder* SetResponder(PromptResponder* responder);

}  // namespace Prompt
}  // namespace ui
