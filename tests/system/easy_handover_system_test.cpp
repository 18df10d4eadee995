// Second starts while an easy extraction runs and ends, through Tallowick.exe itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::WriteFileBytes;

namespace {

class EasyHandOverSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"UNLHA32.DLL").c_str(), (program_ / L"UNLHA32.DLL").c_str(),
                          FALSE));
    target_ = standins_.Folder() / L"target";
    CreateDirectoryW(target_.c_str(), nullptr);
    // A folder of its own for every archive, deleted after success; no box anywhere.
    WriteFileBytes(program_ / L"Tallowick.ini",
                   "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(target_) +
                       "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n"
                       "[GENERAL]\r\nOpenFolder=0\r\nEndNotice=1\r\nErrorSkip=1\r\nPreScan=1\r\n");
  }

  std::wstring Archive(const std::wstring& name, int sleepMs = 0) const {
    standin::Archive archive;
    archive.entries = {standin::File("x.txt", 20), standin::File("y.txt", 30)};
    if (sleepMs) archive.sleepMs = sleepMs;
    return standins_.WriteArchive(name, archive);
  }
  // How often the library was asked to extract this archive.
  int Extractions(const std::wstring& archive) const {
    int count = 0;
    for (const standin::JournalLine& line : standins_.Journal())
      count += line.function == "Unlha" && line.text.find(text::ToAnsi(archive)) != std::string::npos;
    return count;
  }
  bool Extracted(const std::wstring& folder) const {
    return FileExists(target_ + L"\\" + folder + L"\\x.txt") && FileExists(target_ + L"\\" + folder + L"\\y.txt");
  }

  testing_support::StandinSession standins_;  // first: the program inherits its control file
  ProgramRun program_;
  std::wstring target_;
};

// A second easy-extraction start hands over while the first ends its batch: the first either takes
// the archive for a round of its own, or ends without it and the second extracts it itself. Either
// way every archive is extracted exactly once, and both programs end without a box.
TEST_F(EasyHandOverSystem, ASecondStartWhileTheFirstEndsIsExtractedExactlyOnce) {
  constexpr int kSlowMs = 1500, kStartMs = 700;
  for (const int offset : {-600, 0, 300, 400, 500, 600, 700, 900}) {
    SCOPED_TRACE("second start " + std::to_string(offset) + " ms from the end of the first one's extraction");
    const std::wstring tag = std::to_wstring(offset + 1000);
    const std::wstring slow = Archive(L"slow" + tag + L".lzh", kSlowMs), late = Archive(L"late" + tag + L".lzh");
    HANDLE first = program_.StartAnother(L"/DDMODE " + slow);
    ASSERT_NE(first, nullptr);
    // Its own folder is made right before the library call.
    ASSERT_TRUE(WaitFor([&] { return FolderExists(target_ + L"\\slow" + tag); }));
    // A start takes about kStartMs to reach its hand-over: this one reaches it `offset` from the end.
    const DWORD due = GetTickCount() + static_cast<DWORD>(kSlowMs + offset - kStartMs);
    while (static_cast<int>(due - GetTickCount()) > 0) Sleep(10);
    HANDLE second = program_.StartAnother(L"/DDMODE " + late);
    ASSERT_NE(second, nullptr);

    EXPECT_EQ(ProgramRun::WaitForProcessExit(first, 30000), std::optional<DWORD>(0));
    EXPECT_EQ(ProgramRun::WaitForProcessExit(second, 30000), std::optional<DWORD>(0));
    EXPECT_EQ(Extractions(slow), 1);
    EXPECT_EQ(Extractions(late), 1);
    EXPECT_TRUE(Extracted(L"slow" + tag));
    EXPECT_TRUE(Extracted(L"late" + tag));
    EXPECT_FALSE(FileExists(slow));
    EXPECT_FALSE(FileExists(late));
  }
}

// A start without the switch (a plain start, the folder entry) during an easy extraction: its archive
// is only queued. The batch's own archive is extracted, and the program then stays open in its
// normal window with the queued one in its list.
TEST_F(EasyHandOverSystem, APlainStartDuringTheRunIsQueuedInAShownMainWindow) {
  const std::wstring slow = Archive(L"slow.lzh", 1500), queued = Archive(L"queued.lzh");
  ASSERT_TRUE(program_.Start(L"/DDMODE " + slow));
  ASSERT_TRUE(WaitFor([&] { return FolderExists(target_ + L"\\slow"); }));
  HANDLE plain = program_.StartAnother(L"\"" + queued + L"\"");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ProgramRun::WaitForProcessExit(plain, 30000), std::optional<DWORD>(0));

  HWND window = WaitForProcessWindow(program_.Process(), L"Tallowick v1.4.9", true, 30000);
  ASSERT_NE(window, nullptr) << "no main window shown";
  EXPECT_EQ(WaitForItems(window, 1), std::vector<std::wstring>{queued});
  EXPECT_EQ(program_.WaitForExit(1000), std::nullopt) << "the program stays open";
  EXPECT_TRUE(Extracted(L"slow"));
  EXPECT_FALSE(FileExists(slow));
  EXPECT_EQ(Extractions(queued), 0);
  EXPECT_TRUE(FileExists(queued));
  EXPECT_FALSE(FolderExists(target_ + L"\\queued"));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_TRUE(FileExists(queued));
}

}  // namespace
