/*
 * Plays the user for code that raises prompts: while it lives it is the installed responder, and
 * each prompt takes the oldest step from the queue filled by Expect. The previous responder is put
 * back at the end, so nested instances must be destroyed in reverse order of creation.
 */
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace testing_support {
namespace {

const char* KindName(ui::PromptKind kind) {
  switch (kind) {
    case ui::PromptKind::Message: return "message box";
    case ui::PromptKind::Input: return "input box";
    case ui::PromptKind::OpenFile: return "open dialog";
    case ui::PromptKind::SaveFile: return "save dialog";
    case ui::PromptKind::Folder: return "folder dialog";
  }
  return "prompt";
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  // This call only measures. The explicit length leaves the terminating null out of the count, and
  // "é" alone gives 2 bytes.
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

std::string Describe(const ui::PromptRequest& request) {
  return std::string(KindName(request.kind)) + " \"" + Utf8(request.title) + "\": \"" + Utf8(request.text) +
         "\" style " + std::to_string(request.style);
}

ScriptedPrompts::ScriptedPrompts() : previous_(ui::Prompt::SetResponder(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
  ui::Prompt::SetResponder(previous_);
  EXPECT_TRUE(script_.empty()) << script_.size() << " expected prompt(s) never came";
}

ScriptedPrompts& ScriptedPrompts::Expect(ui::PromptKind kind, ui::PromptAnswer answer) {
  script_.push_back({kind, std::move(answer)});
  return *this;
}

ui::PromptAnswer ScriptedPrompts::Answer(const ui::PromptRequest& request) {
  // Recorded before any check, so Seen() also holds the unexpected prompts.
  seen_.push_back(request);
  if (script_.empty()) {
    ADD_FAILURE() << "Unexpected " << Describe(request);
    return {request.kind == ui::PromptKind::Message ? IDCANCEL : IDCANCEL, L""};
  }
  Step step = std::move(script_.front());
  script_.pop_front();
  // A wrong kind fails the test, yet its step is used up and its answer returned, so later steps
  // keep their order.
  EXPECT_EQ(static_cast<int>(step.kind), static_cast<int>(request.kind)) << "Got " << Describe(request);
  return step.answer;
}

}  // namespace testing_support
