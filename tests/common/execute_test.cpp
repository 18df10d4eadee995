#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <vector>

#include "common/execute.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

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

// The current folder may be wherever a file association started the program: a program there is
// never the one a command line names.
TEST(Launcher, TakesNoProgramFromTheCurrentFolder) {
  testing_support::TempDir current;
  testing_support::WriteFileBytes(current / L"tlwk-tool.exe", "t");
  testing_support::WriteFileBytes(current / L"cmd.exe", "t");
  testing_support::ScopedCurrentFolder inside(current.Path());
  const auto [program, parameters] = cExecute::SplitCommandLine(L"tlwk-tool.exe -x a.lzh");
  EXPECT_EQ(program, L"tlwk-tool.exe -x a.lzh");
  EXPECT_EQ(parameters, L"");

  // A program found goes to the shell by the path it was found at: the shell's own search of a bare
  // name would try the current folder first.
  std::wstring shellFile;
  const cExecute::Hook previous =
      cExecute::SetHook([&shellFile](const cExecute::Launch& launch) -> std::optional<bool> {
        shellFile = launch.shellFile;
        return true;
      });
  cExecute launcher;
  launcher.ShellX(L"cmd.exe /c exit 3", SW_HIDE, nullptr, true);
  cExecute::SetHook(previous);
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring expected = std::wstring(system) + L"\\cmd.exe";
  EXPECT_EQ(CompareStringOrdinal(shellFile.c_str(), -1, expected.c_str(), -1, TRUE), CSTR_EQUAL)
      << testing::PrintToString(shellFile);
}

// A document goes to the shell only when an application is registered for its extension.
TEST(Launcher, KnowsWhichDocumentsHaveARegisteredApplication) {
  testing_support::RegisteredOpenCommand registered(L".tlwkdoc");
  const struct {
    const wchar_t* path;
    bool registered;
  } cases[] = {
      {L"C:\\docs\\a.tlwkdoc", true},
      {L"C:\\docs\\A B.TLWKDOC", true},
      {L"C:\\docs\\a.dat", false},
      {L"C:\\docs\\a.tlwkdoc.dat", false},
      {L"C:\\docs\\readme", false},
      {L"C:\\docs.tlwkdoc\\readme", false},  // the folder's dot is not the file's
      {L"readme.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cExecute::HasRegisteredApplication(c.path), c.registered) << testing::PrintToString(std::wstring(c.path));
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
  EXPECT_TRUE(launcher.OpenDocument(L"C:\\target folder", SW_SHOWNORMAL, nullptr));
  cExecute::SetHook(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].document);
  EXPECT_TRUE(seen[1].document);
  EXPECT_EQ(seen[1].commandLine, L"\"C:\\target folder\"");
  EXPECT_EQ(seen[1].shellFile, L"C:\\target folder");
  EXPECT_EQ(seen[0].commandLine, L"C:\\target folder");
  EXPECT_EQ(seen[0].windowStyle, SW_SHOWNORMAL);
  EXPECT_FALSE(seen[0].wait);
}

}  // namespace
