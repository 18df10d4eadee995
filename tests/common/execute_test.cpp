#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <vector>

#include "common/execute.h"
#include "support/scripted_prompts.h"

namespace {

int ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

TEST(Launcher, SplitsAtTheFirstBlankThatEndsAFindableProgram) {
  const struct {
    const wchar_t* line;
    const wchar_t* program;
    const wchar_t* parameters;
  } cases[] = {
      {L"CMD.EXE /C echo x > out.txt", L"CMD.EXE", L"/C echo x > out.txt"},
      {L"\"C:\\Program Files\\tool.exe\" -x a.lzh", L"\"C:\\Program Files\\tool.exe\" -x a.lzh", L""},
      {L" cmd.exe /c", L" cmd.exe /c", L""},
      {L"C:\\nowhere\\rk -e -y -O -D\"C:\\t\" \"a.rk\"", L"C:\\nowhere\\rk -e -y -O -D\"C:\\t\" \"a.rk\"", L""},
      {L"notepad.exe", L"notepad.exe", L""},
  };
  for (const auto& c : cases) {
    const auto [program, parameters] = cExecute::SplitCommandLine(c.line);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(parameters, c.parameters);
  }
}

TEST(Launcher, WaitsForTheProgramKeepingMessagesFlowingAndReportsItsExitCode) {
  ticks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &CountTick);

  cExecute launcher;
  const DWORD start = GetTickCount();
  EXPECT_TRUE(launcher.ShellX(L"cmd.exe /c exit 3", SW_HIDE, nullptr, true));
  const DWORD elapsed = GetTickCount() - start;
  KillTimer(nullptr, timer);

  EXPECT_GE(elapsed, 90u);  // the wait sleeps at least once
  EXPECT_LT(elapsed, 5000u);
  EXPECT_EQ(launcher.ExitCode(), std::optional<DWORD>(3));
  EXPECT_GT(ticks, 0);
}

TEST(Launcher, ProgramThatCannotBeStartedReturnsFalseAndShowsNothing) {
  // Wine's shell would block on an error box of its own: the request must forbid one, and is
  // checked before it is made.
  ULONG flags = 0;
  const cExecute::Hook previous = cExecute::SetHook([&flags](const cExecute::Launch& launch) -> std::optional<bool> {
    flags = launch.shellFlags;
    return false;
  });
  cExecute probe;
  probe.ShellX(L"C:\\nowhere\\missing-tool.exe -x a.lzh", SW_HIDE, nullptr, true);
  cExecute::SetHook(previous);
  ASSERT_EQ(flags & SEE_MASK_FLAG_NO_UI, static_cast<ULONG>(SEE_MASK_FLAG_NO_UI));

  testing_support::ScriptedPrompts prompts;  // fails on any prompt of ours
  cExecute launcher;
  EXPECT_FALSE(launcher.ShellX(L"C:\\nowhere\\missing-tool.exe -x a.lzh", SW_HIDE, nullptr, true));
  EXPECT_FALSE(launcher.ExitCode().has_value());
}

TEST(Launcher, HookObservesAndReplacesStarts) {
  std::vector<cExecute::Launch> seen;
  cExecute::SetHook([&seen](const cExecute::Launch& launch) -> std::optional<bool> {
    seen.push_back(launch);
    return true;
  });
  cExecute launcher;
  EXPECT_TRUE(launcher.ShellX(L"C:\\target folder", SW_SHOWNORMAL, nullptr, false));
  cExecute::SetHook(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].commandLine, L"C:\\target folder");
  EXPECT_EQ(seen[0].windowStyle, SW_SHOWNORMAL);
  EXPECT_FALSE(seen[0].wait);
}

}  // namespace
