#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::WriteFileBytes;

namespace {

// Names code page 932 cannot hold, each beside the folder or archive its best-fit look-alike
// would name ("cafe" for "café"), with other contents. An easy extraction with deletion must
// extract and delete the very archive it was given, or refuse it and keep it; the look-alike is
// never touched.
class AnsiNamesSystem : public ::testing::Test {
 protected:
  // The program in a folder of this name inside its temporary folder ("" for the folder itself),
  // with UNLHA32 beside it.
  void Prepare(std::wstring_view programFolder = {}) {
    program_.emplace(programFolder);
    ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"UNLHA32.DLL").c_str(),
                          (*program_ / L"UNLHA32.DLL").c_str(), FALSE));
  }
  std::wstring Folder(const std::wstring& name) const {
    const std::wstring path = standins_.Folder() / name;
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
  }
  std::wstring Archive(const std::wstring& name, const char* entry) const {
    standin::Archive archive;
    archive.entries = {standin::File(entry, 10)};
    return standins_.WriteArchive(name, archive);
  }
  // Runs "/DDMODE <archive>" to its end, answering every box; the boxes' texts.
  std::vector<std::wstring> RunEasyExtraction(const std::wstring& archive) {
    EXPECT_TRUE(program_->Start(L"/DDMODE \"" + archive + L"\""));
    std::vector<std::wstring> texts;
    MessageBoxAnswerer boxes(program_->Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
    EXPECT_EQ(program_->WaitForExit(60000), std::optional<DWORD>(0));
    for (const AnsweredBox& box : boxes.Answered()) texts.push_back(box.text);
    return texts;
  }
  // Either extracted into `folder` and deleted, or kept with nothing extracted.
  static void ExpectExtractedAndDeletedOrKept(const std::wstring& archive, const std::wstring& folder) {
    if (FileExists(archive)) {
      EXPECT_FALSE(FileExists(folder + L"\\accented.txt"));
    } else {
      EXPECT_TRUE(FileExists(folder + L"\\accented.txt"));
    }
  }

  testing_support::StandinSession standins_;  // first: the program inherits its control file
  std::optional<ProgramRun> program_;
};

const std::string kDelete = "[EXTRACT_DDMODE]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n";

TEST_F(AnsiNamesSystem, AnArchiveNameIsNeverTakenForItsLookAlike) {
  Prepare();
  const std::wstring target = Folder(L"target");
  Folder(L"arc");
  const std::wstring accented = Archive(L"arc\\café.lzh", "accented.txt");
  const std::wstring plain = Archive(L"arc\\cafe.lzh", "plain.txt");
  WriteFileBytes(*program_ / L"Tallowick.ini",
                 "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) + "\r\n" + kDelete);

  RunEasyExtraction(accented);

  EXPECT_TRUE(FileExists(plain));
  EXPECT_FALSE(FileExists(target + L"\\plain.txt"));
  ExpectExtractedAndDeletedOrKept(accented, target);
}

TEST_F(AnsiNamesSystem, ATargetFolderNameIsNeverTakenForItsLookAlike) {
  Prepare();
  // Extracted beside the archive: into "arcé", not "arce".
  const std::wstring folder = Folder(L"arcé"), lookAlike = Folder(L"arce");
  const std::wstring accented = Archive(L"arcé\\one.lzh", "accented.txt");
  const std::wstring plain = Archive(L"arce\\one.lzh", "plain.txt");
  WriteFileBytes(*program_ / L"Tallowick.ini", "[DDMODE]\r\nExtractMode=1\r\n" + kDelete);

  RunEasyExtraction(accented);

  EXPECT_TRUE(FileExists(plain));
  EXPECT_FALSE(FileExists(lookAlike + L"\\plain.txt"));
  EXPECT_FALSE(FileExists(lookAlike + L"\\accented.txt"));
  ExpectExtractedAndDeletedOrKept(accented, folder);
}

TEST_F(AnsiNamesSystem, TheProgramReadsTheSettingsOfItsOwnFolder) {
  Prepare(L"progé");
  const std::wstring arc = Folder(L"arc"), elsewhere = Folder(L"elsewhere");
  const std::wstring archive = Archive(L"arc\\one.lzh", "accented.txt");
  // Beside the program folder, its look-alike with settings that extract elsewhere and keep the archive.
  const std::wstring programParent = program_->Folder().substr(0, program_->Folder().size() - 6);  // "progé\\"
  ASSERT_TRUE(CreateDirectoryW((programParent + L"proge").c_str(), nullptr));
  WriteFileBytes(programParent + L"proge\\Tallowick.ini",
                 "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(elsewhere) +
                     "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=2\r\nDeleteArchive=0\r\n[GENERAL]\r\nOpenFolder=0\r\n");
  WriteFileBytes(*program_ / L"Tallowick.ini", "[DDMODE]\r\nExtractMode=1\r\n" + kDelete);

  const std::vector<std::wstring> boxes = RunEasyExtraction(archive);

  EXPECT_EQ(boxes, std::vector<std::wstring>{L"1個のファイルを解凍完了！"});
  EXPECT_FALSE(FileExists(elsewhere + L"\\accented.txt"));
  EXPECT_TRUE(FileExists(arc + L"\\accented.txt"));
  EXPECT_FALSE(FileExists(archive));
  EXPECT_TRUE(FileExists(*program_ / L"DllStatus.ini"));
  EXPECT_FALSE(FileExists(programParent + L"proge\\DllStatus.ini"));
}

}  // namespace
