#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <vector>

#include "common/execute.h"
#include "support/scripted_prompts.h"
#include "support/standins.h"
#include "support/test_support.h"

namespace {

int ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

std::wstring SystemProgram(const std::wstring& name) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system) + L"\\" + name;
}

TEST(Launcher, TheProgramIsTheQuotedPartOrTheFirstWord) {
  const struct {
    const wchar_t* line;
    const wchar_t* program;
    const wchar_t* parameters;
  } cases[] = {
      {L"\"C:\\Program Files\\tool.exe\" -x a.lzh", L"C:\\Program Files\\tool.exe", L"-x a.lzh"},
      {L"\"C:\\a b\\rk.exe\"", L"C:\\a b\\rk.exe", L""},
      {L"C:\\aq dir\\rk -e -y -O -D\"C:\\t\" \"a.rk\"", L"C:\\aq", L"dir\\rk -e -y -O -D\"C:\\t\" \"a.rk\""},
      {L"CMD.EXE /C echo x", L"CMD.EXE", L"/C echo x"},
      {L"notepad.exe", L"notepad.exe", L""},
  };
  for (const auto& c : cases) {
    const auto [program, parameters] = cExecute::SplitCommandLine(c.line);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(parameters, c.parameters);
  }
}

// A program is started only by its full path, as a process: a path with a blank is never read at
// its first word, a folder named like the program is never opened, and nothing is taken from the
// current folder or found by a bare name.
class LauncherStarts : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(dir_.c_str(), nullptr);
    CreateDirectoryW((dir_ + L"\\rk").c_str(), nullptr);  // a folder named like the program, beside it
    testing_support::CopyOneFile(testing_support::ProgramFolder() + L"rk.exe", dir_ + L"\\rk.exe");
    // Planted where a search would look first: the first word of the path, and the current folder.
    testing_support::CopyOneFile(testing_support::ProgramFolder() + L"caldix.exe", standins_.Folder() / L"aq.exe");
    testing_support::CopyOneFile(testing_support::ProgramFolder() + L"caldix.exe", standins_.Folder() / L"rk.exe");
    standins_.SetControl("CALDIX", "wait", "0");
    standin::Archive one;
    one.entries = {standin::File("one.txt", 5)};
    archive_ = standins_.WriteArchive(L"a.rk", one);
  }
  // The operations the stand-ins journalled: rk.exe's, and "start" for a planted program.
  std::vector<std::string> Operations() const {
    std::vector<std::string> operations;
    for (const standin::JournalLine& line : standins_.Journal()) operations.push_back(line.function);
    return operations;
  }

  testing_support::StandinSession standins_;
  const std::wstring dir_ = standins_.Folder() / L"aq dir";
  std::wstring archive_;
};

// A folder window opens only on a folder named in full that is there: the file manager of the
// Windows folder, by its full path, with the folder quoted and ending in a backslash. Never a file,
// a relative folder, or a missing folder whose name a program beside it completes ("aq" and "aq.exe").
TEST_F(LauncherStarts, AFolderWindowOnlyOnAFolderThatIsThere) {
  testing_support::ScopedCurrentFolder inside(standins_.Folder().Path());
  wchar_t windows[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring fileManager = std::wstring(windows) + L"\\explorer.exe";
  std::vector<cExecute::Launch> seen;
  const cExecute::Hook previous = cExecute::SetHook([&seen](const cExecute::Launch& launch) -> std::optional<bool> {
    seen.push_back(launch);
    return true;
  });
  const std::wstring opened = L"\"" + fileManager + L"\" \"" + dir_ + L"\\\"";
  const struct {
    std::wstring folder;
    std::wstring commandLine;  // "" when nothing is started
  } cases[] = {
      {dir_, opened},
      {dir_ + L"\\", opened},
      {dir_ + L"/", opened},
      {standins_.Folder() / L"aq dir\\rk\\..", opened},
      {standins_.Folder() / L"aq", L""},  // not there; aq.exe is
      {dir_ + L"\\rk.exe", L""},         // a file
      {L"aq dir", L""},                   // the current folder's
      {L".\\aq dir", L""},
      {L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.folder));
    seen.clear();
    EXPECT_EQ(cExecute().OpenFolder(c.folder, SW_SHOWNORMAL, nullptr), !c.commandLine.empty());
    if (c.commandLine.empty()) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].document);  // a program started, not the shell's open of a name
    EXPECT_EQ(seen[0].file, fileManager);
    EXPECT_EQ(seen[0].commandLine, c.commandLine);
    EXPECT_FALSE(seen[0].wait);
  }
  cExecute::SetHook(previous);
}

TEST_F(LauncherStarts, OnlyAProgramNamedByItsFullPath) {
  testing_support::ScopedCurrentFolder inside(standins_.Folder().Path());
  const std::wstring target = standins_.Folder() / L"out";
  const std::wstring arguments = L" -e -y -O -D\"" + target + L"\" \"" + archive_ + L"\"";
  const struct {
    std::wstring line;
    bool started;
  } cases[] = {
      {L"\"" + dir_ + L"\\rk.exe\"" + arguments, true},
      {dir_ + L"\\rk" + arguments, false},            // the first word names the planted aq.exe
      {L"\"" + dir_ + L"\\rk\"" + arguments, false},  // the folder
      {L"rk.exe" + arguments, false},                 // the current folder's
      {L"rk" + arguments, false},
      {L".\\rk.exe" + arguments, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    standins_.ClearJournal();
    cExecute launcher;
    const DWORD start = GetTickCount();
    EXPECT_EQ(launcher.ShellX(c.line, SW_HIDE, nullptr, true), c.started);
    EXPECT_EQ(launcher.ExitCode().has_value(), c.started);
    EXPECT_EQ(Operations(), c.started ? std::vector<std::string>{"extract"} : std::vector<std::string>{});
    if (!c.started) {
      EXPECT_LT(GetTickCount() - start, 90u);  // no wait without a process
    }
  }
}

// A document goes to the shell only when an application is registered for its extension, a web
// address for its scheme.
TEST(Launcher, KnowsWhichDocumentsHaveARegisteredApplication) {
  testing_support::RegisteredOpenCommand registered(L".tlwkdoc");
  testing_support::RegisteredOpenCommand scheme(L"tlwkweb");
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
      {L"tlwkweb://example.org/manual/", true},
      {L"tlwknone://example.org/a.tlwkdoc", false},  // an address is not taken by its extension
      {L"C:\\docs\\tlwkweb", false},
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
  EXPECT_TRUE(launcher.ShellX(L"\"" + SystemProgram(L"cmd.exe") + L"\" /c exit 3", SW_HIDE, nullptr, true));
  const DWORD elapsed = GetTickCount() - start;
  KillTimer(nullptr, timer);

  EXPECT_GE(elapsed, 90u);  // the wait sleeps at least once
  EXPECT_LT(elapsed, 5000u);
  EXPECT_EQ(launcher.ExitCode(), std::optional<DWORD>(3));
  EXPECT_GT(ticks, 0);
}

TEST(Launcher, ProgramThatCannotBeStartedReturnsFalseAndShowsNothing) {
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
  testing_support::RegisteredOpenCommand registered(L".tlwkdoc");
  cExecute launcher;
  EXPECT_TRUE(launcher.ShellX(L"\"C:\\my tools\\tool.exe\" -x", SW_SHOWNORMAL, nullptr, false));
  EXPECT_TRUE(launcher.OpenDocument(L"C:\\my docs\\a.tlwkdoc", SW_SHOWNORMAL, nullptr));
  // No application for it: not opened, and nothing reaches the shell.
  EXPECT_FALSE(launcher.OpenDocument(L"C:\\my docs\\a.tlwknone", SW_SHOWNORMAL, nullptr));
  EXPECT_FALSE(launcher.OpenDocument(L"C:\\target folder", SW_SHOWNORMAL, nullptr));
  cExecute::SetHook(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].document);
  EXPECT_EQ(seen[0].commandLine, L"\"C:\\my tools\\tool.exe\" -x");
  EXPECT_EQ(seen[0].file, L"C:\\my tools\\tool.exe");
  EXPECT_EQ(seen[0].shellFlags, 0u);  // a process start, no shell
  EXPECT_EQ(seen[0].windowStyle, SW_SHOWNORMAL);
  EXPECT_FALSE(seen[0].wait);
  EXPECT_TRUE(seen[1].document);
  EXPECT_EQ(seen[1].commandLine, L"\"C:\\my docs\\a.tlwkdoc\"");
  EXPECT_EQ(seen[1].file, L"C:\\my docs\\a.tlwkdoc");
  // Wine's shell would block on an error box of its own: the request forbids one.
  EXPECT_EQ(seen[1].shellFlags & SEE_MASK_FLAG_NO_UI, static_cast<ULONG>(SEE_MASK_FLAG_NO_UI));
}

// With a hook that only watches, the real shell refuses a document that is not there: that is the
// whole of it, one request, a document open, and no process start in its place.
TEST(Launcher, ADocumentTheShellRefusesIsNeverStarted) {
  testing_support::RegisteredOpenCommand registered(L".tlwkdoc");
  testing_support::TempDir dir;
  std::vector<cExecute::Launch> seen;
  const cExecute::Hook previous = cExecute::SetHook([&seen](const cExecute::Launch& launch) -> std::optional<bool> {
    seen.push_back(launch);
    return std::nullopt;
  });
  cExecute launcher;
  const bool opened = launcher.OpenDocument(dir / L"missing.tlwkdoc", SW_SHOWNORMAL, nullptr);
  cExecute::SetHook(previous);
  EXPECT_FALSE(opened);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].document);
  EXPECT_EQ(seen[0].file, dir / L"missing.tlwkdoc");
}

}  // namespace
