#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "common/special_folder.h"
#include "program_run.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// How many visible top-level windows the process shows.
int VisibleWindows(HANDLE process) {
  struct Count {
    DWORD processId;
    int visible;
  } count{GetProcessId(process), 0};
  EnumWindows(
      [](HWND window, LPARAM lParam) WINAPI -> BOOL {
        auto* c = reinterpret_cast<Count*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == c->processId && IsWindowVisible(window)) ++c->visible;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.visible;
}

// HKEY_CLASSES_ROOT's text value, or "<none>".
std::wstring ClassesValue(const std::wstring& key, const wchar_t* name = nullptr) {
  wchar_t data[512] = {};
  DWORD size = sizeof(data) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return data;
}

// The target of a shortcut as the shell's link object reads it; "" when it cannot be read.
std::wstring LinkTarget(const std::wstring& linkPath) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return L"";
  }
  std::wstring target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) {
      target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}

// The folder named by TLWK_LEAVE_RESULTS_IN (with a trailing backslash), or "": a check from outside
// the platform reads what the OK case made there and in the registry.
std::wstring ResultsFolder() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"TLWK_LEAVE_RESULTS_IN", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring path = folder;
  if (path.back() != L'\\') path += L'\\';
  return path;
}

std::string Utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

class SettingsSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CleanShell();
  }
  void TearDown() override {
    if (results_.empty()) CleanShell();
    DeleteLinks();
    CoUninitialize();
  }
  // The prefix outlives a run: no association, entry or shortcut of ours to start from. The KTY
  // type is one no other test associates.
  void CleanShell() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".kty");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Tallowick_KTY");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Directory\\shell\\Tlwk.Add");
    DeleteLinks();
  }
  void DeleteLinks() {
    DeleteFileW(sendToLink_.c_str());
    DeleteFileW(desktopLink_.c_str());
  }

  // Ticks the boxes of the KTY association, both shortcuts and the folder right-click entry.
  static void TickShellBoxes(HWND window) {
    for (const wchar_t* caption :
         {L"KTY", L"「送る」に登録する", L"デスクトップにショートカットを作成する", L"フォルダメニューに登録"}) {
      HWND control = FindControl(window, caption);
      ASSERT_NE(control, nullptr) << caption;
      SendMessageW(control, BM_CLICK, 0, 0);
    }
  }

  // Starts the settings-only start and answers its window, with the main window nowhere to be seen.
  HWND StartSettingsOnly(ProgramRun& program) {
    EXPECT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"Corvane.dll").c_str(),
                          (program / L"Corvane.dll").c_str(), FALSE));
    EXPECT_TRUE(
        CopyFileW((testing_support::ProgramFolder() + L"KTY32.DLL").c_str(), (program / L"KTY32.DLL").c_str(), FALSE));
    EXPECT_TRUE(program.Start(L"/DDMODE"));
    HWND window = program.WaitForWindow(L"Option");
    EXPECT_NE(window, nullptr) << "no window titled \"Option\"";
    if (window) {
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    }
    EXPECT_EQ(VisibleWindows(program.Process()), 1) << "the main window shows";
    return window;
  }

  const std::wstring sendToLink_ = Module8::GetSpecialFolder(9) + L"\\Tallowick.lnk";
  const std::wstring desktopLink_ = Module8::GetSpecialFolder(0) + L"\\Tallowick.lnk";
  // Where the OK case leaves its results; when set, its registry keys are left for the outside
  // readers, which remove them.
  const std::wstring results_ = ResultsFolder();
};

}  // namespace

TEST_F(SettingsSystemTest, CancelEndsTheProgramAndWritesNothing) {
  ProgramRun program;
  const std::string settings = "[GENERAL]\r\nSORT=1\r\n";
  WriteFileBytes(program / L"Tallowick.ini", settings);
  HWND window = StartSettingsOnly(program);
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(TickShellBoxes(window));
  PostMessageW(FindControl(window, L"Cancel"), BM_CLICK, 0, 0);
  ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
  // The main window's own end writes its keys; none of the settings window's are written: a write
  // would add a line or change the stored SORT.
  const std::string after = ReadFileBytes(program / L"Tallowick.ini");
  EXPECT_EQ(after.rfind(settings, 0), 0u) << after;
  for (const char* written : {"[EXTENSION]", "[E-Mail]", "[RightClick]", "\nUseSendTo=", "\nUseDeskTopNormal=",
                              "\nFONTSIZE=", "\nUseSound=", "\nSoundFilePath=", "\nEndNotice="}) {
    EXPECT_EQ(after.find(written), std::string::npos) << written << " in\n" << after;
  }
  EXPECT_EQ(ClassesValue(L".kty"), L"<none>");
  EXPECT_EQ(ClassesValue(L"Directory\\shell\\Tlwk.Add"), L"<none>");
  EXPECT_FALSE(FileExists(sendToLink_));
  EXPECT_FALSE(FileExists(desktopLink_));
}

TEST_F(SettingsSystemTest, OkWritesTheKeysMakesTheShellEntriesAndEnds) {
  ProgramRun program;
  HWND window = StartSettingsOnly(program);
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(TickShellBoxes(window));
  PostMessageW(FindControl(window, L"OK"), BM_CLICK, 0, 0);
  ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));

  const std::string settings = ReadFileBytes(program / L"Tallowick.ini");
  for (const char* line : {"[EXTENSION]\r\nMode=0\r\n", "UseSendTo=1\r\nUseDeskTopNormal=1\r\n",
                           "[RightClick]\r\nUseFolderTlwkAdd=1\r\n"}) {
    EXPECT_NE(settings.find(line), std::string::npos) << line << " in\n" << settings;
  }
  const std::wstring programFile = program / L"Tallowick.exe";
  EXPECT_EQ(ClassesValue(L".kty"), L"Tallowick_KTY");
  EXPECT_EQ(ClassesValue(L"Tallowick_KTY\\shell\\open\\command"), L"\"" + programFile + L"\" \"%1\"");
  EXPECT_NE(ClassesValue(L"Directory\\shell\\Tlwk.Add\\command"), L"<none>");
  EXPECT_EQ(LinkTarget(sendToLink_), programFile);
  EXPECT_EQ(LinkTarget(desktopLink_), programFile);

  if (!results_.empty()) {
    EXPECT_TRUE(CopyFileW(sendToLink_.c_str(), (results_ + L"SendTo.lnk").c_str(), FALSE));
    EXPECT_TRUE(CopyFileW(desktopLink_.c_str(), (results_ + L"Desktop.lnk").c_str(), FALSE));
    WriteFileBytes(results_ + L"program.txt", Utf8(programFile));
  }
}
