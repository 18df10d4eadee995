// A prompt responder for tests: answers prompts from a script, records every prompt, and fails the
// test on a prompt nobody expected.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/prompt.h"

namespace testing_support {

class ScriptedPrompts : public ui::PromptResponder {
 public:
  ScriptedPrompts();            // installs itself
  ~ScriptedPrompts() override;  // restores the previous responder; fails on unused answers

  // The next prompt must be of this kind; it is answered with `answer`.
  ScriptedPrompts& Expect(ui::PromptKind kind, ui::PromptAnswer answer);
  ScriptedPrompts& ExpectMessage(int button = IDOK) { return Expect(ui::PromptKind::Message, {button, L""}); }

  const std::vector<ui::PromptRequest>& Seen() const { return seen_; }
  size_t Pending() const { return script_.size(); }

  ui::PromptAnswer Answer(const ui::PromptRequest& request) override;

 private:
  struct Step {
    ui::PromptKind kind;
    ui::PromptAnswer answer;
  };
  std::deque<Step> script_;
  std::vector<ui::PromptRequest> seen_;
  ui::PromptResponder* previous_;
};

// Renders a prompt for failure messages.
std::string Describe(const ui::PromptRequest& request);

}  // namespace testing_support
