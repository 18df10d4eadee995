// Files planted where a user's archives lie never run: a program beside a folder the end of a batch
// would open, a library in the folder the program was started in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

std::string A(const std::wstring& path) { return text::ToAnsi(path); }

standin::Archive OneFile(const std::string& name) {
  standin::Archive archive;
  archive.entries = {standin::File(name, 10)};
  return archive;
}

// The archive's folder as the folder window's target; the first queued archive lies in a folder that
// is not there, and beside that folder lies a program of the folder's name ("x\gone" and
// "x\gone.exe"). After the other archive's success the end opens nothing: no program, no folder
// window, no box but the end box.
TEST(PlantedFilesSystem, NoFolderWindowForAFolderThatIsNotThere) {
  testing_support::StandinSession standins;
  ProgramRun program;
  testing_support::CopyOneFile(testing_support::ProgramFolder() + L"UNLHA32.DLL", program / L"UNLHA32.DLL");
  const std::wstring x = standins.Folder() / L"x";
  CreateDirectoryW(x.c_str(), nullptr);
  CreateDirectoryW((x + L"\\in").c_str(), nullptr);
  // The stand-in installer journals its start.
  testing_support::CopyOneFile(testing_support::ProgramFolder() + L"caldix.exe", x + L"\\gone.exe");
  standins.SetControl("CALDIX", "wait", "0");
  const std::wstring gone = x + L"\\gone\\a.lzh";
  const std::wstring good = standins.WriteArchive(L"x\\in\\b.lzh", OneFile("b.txt"));
  // Pre-scan off and no per-archive box: the missing archive stays queued and fails in the batch.
  WriteFileBytes(program / L"Tallowick.ini",
                 "[DDMODE]\r\nExtractMode=1\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\n"
                 "[GENERAL]\r\nOpenFolder=1\r\nPreScan=1\r\nErrorSkip=1\r\nEndNotice=0\r\n");

  ASSERT_TRUE(program.Start(L"/DDMODE \"" + gone + L"\" \"" + good + L"\""));
  std::vector<AnsweredBox> boxes;
  {
    MessageBoxAnswerer answerer(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
    ASSERT_EQ(program.WaitForExit(60000), std::optional<DWORD>(0));
    boxes = answerer.Answered();
  }
  EXPECT_TRUE(FileExists(x + L"\\in\\b.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find(L"1個のファイルを解凍完了！"), 0u) << A(boxes[0].text);
  // A program the shell started would journal its start within a moment.
  const auto started = [&] {
    for (const standin::JournalLine& line : standins.Journal()) {
      if (line.library == "caldix.exe") return true;
    }
    return false;
  };
  EXPECT_FALSE(WaitFor(started, 3000)) << "the program planted beside the folder ran";
}

// An archiver library is loaded from where the presence probe found it, never from the folder the
// program was started in (a download folder, with the user's archive). Each copy of the stand-in
// journals into a file beside itself, so the copy that was called is known.
class PlantedLibrarySystem : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"TLWK_STANDINS", nullptr);  // each copy reads the control file beside it
    for (const std::wstring& folder : {onPath_, download_}) CreateDirectoryW(folder.c_str(), nullptr);
    archive_ = download_ + L"b.lzh";
    WriteFileBytes(archive_, standin::Serialize(OneFile("b.txt")));
    WriteFileBytes(program_ / L"Tallowick.ini",
                   "[DDMODE]\r\nExtractMode=1\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\n"
                   "[GENERAL]\r\nOpenFolder=0\r\nPreScan=1\r\nErrorSkip=1\r\nEndNotice=1\r\n");
  }

  // A copy of UNLHA32.DLL in `folder`, journalling into the folder.
  static void Install(const std::wstring& folder) {
    testing_support::CopyOneFile(testing_support::ProgramFolder() + L"UNLHA32.DLL", folder + L"UNLHA32.DLL");
    standin::Control control;
    control.journal = A(folder + L"journal.txt");
    WriteFileBytes(folder + L"standins.ini", control.Text());
  }
  static size_t Calls(const std::wstring& folder) {
    return standin::ParseJournal(ReadFileBytes(folder + L"journal.txt")).size();
  }

  // An easy extraction of the archive, started in the download folder with `onPath_` on the PATH.
  void Extract() {
    {
      testing_support::ScopedPathFolder onPath(onPath_);
      ASSERT_TRUE(program_.Start(L"/DDMODE \"" + archive_ + L"\"", download_));
    }
    EXPECT_EQ(program_.WaitForExit(60000), std::optional<DWORD>(0));
  }

  testing_support::TempDir root_;
  std::wstring onPath_ = root_ / L"libs\\";
  std::wstring download_ = root_ / L"download\\";
  std::wstring archive_;
  ProgramRun program_;
};

TEST_F(PlantedLibrarySystem, TheCopyOnTheSearchPathIsCalledNotTheOneInTheStartFolder) {
  Install(onPath_);
  Install(download_);
  Extract();
  EXPECT_GT(Calls(onPath_), 0u);
  EXPECT_EQ(Calls(download_), 0u);
  EXPECT_TRUE(FileExists(download_ + L"b.txt"));
}

// Only the start folder holds the library: it is absent, whether the probe looks for it or the status
// file of an earlier start says it is present.
TEST_F(PlantedLibrarySystem, ALibraryOnlyInTheStartFolderIsAbsent) {
  SYSTEMTIME today{};
  GetLocalTime(&today);
  char date[16] = {};
  snprintf(date, sizeof date, "%04u/%02u/%02u", today.wYear, today.wMonth, today.wDay);
  std::string everyComponent = "[DLLSTATUS]\r\n";
  for (const char* key : {"BASP21", "UNLHA32", "UNZIP32", "ZIP32J", "ZIP32", "CAB32", "UNGCA32", "UNRAR32", "7ZIP32",
                          "YZ1", "UNARJ32", "TAR32", "BGA32", "UNBEL32", "UNIMP32", "KTY32", "UNACEV2", "UNACE32",
                          "YZ2DEC", "YZ2ENC", "RKEXE", "PAQAR32", "UNHKI32"}) {
    everyComponent += std::string(key) + "=True\r\n";
  }
  Install(download_);
  for (const bool cachedPresent : {false, true}) {
    SCOPED_TRACE(cachedPresent ? "the status file says present" : "no status file");
    DeleteFileW((program_ / L"DllStatus.ini").c_str());
    DeleteFileW((program_ / L"Log.txt").c_str());
    if (cachedPresent) {
      WriteFileBytes(program_ / L"DllStatus.ini", "[WRITEDAY]\r\nVALUE=" + std::string(date) +
                                                       "\r\n[VERSION]\r\nVALUE=128\r\n" + everyComponent);
    }
    Extract();
    EXPECT_EQ(Calls(download_), 0u);
    EXPECT_FALSE(FileExists(download_ + L"b.txt"));
    EXPECT_NE(ReadFileBytes(program_ / L"Log.txt").find(A(archive_) + " : Archiver DLL is not Exist!"),
              std::string::npos);
    EXPECT_NE(ReadFileBytes(program_ / L"DllStatus.ini").find("UNLHA32=False"), std::string::npos);
  }
}

}  // namespace
