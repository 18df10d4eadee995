// An easy-extraction start over archives made by Debian's own archivers: the program and the stand-ins
// read them as they would any others.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/handles.h"
#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::CopyOneFile;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RealFixture;
using testing_support::TreeContents;
using testing_support::WriteFileBytes;

namespace {

using Tree = std::map<std::wstring, std::string>;

// `tree` with every path put below `folder` ("several\\").
Tree Below(const std::wstring& folder, const Tree& tree) {
  Tree moved{{folder, ""}};
  for (const auto& [path, bytes] : tree) moved[folder + path] = bytes;
  return moved;
}

TEST(RealArchivesSystem, AnEasyExtractionStartOverRealArchives) {
  testing_support::StandinSession standins;  // first: the program inherits its control file
  ProgramRun program;
  for (const wchar_t* file : {L"UNLHA32.DLL", L"UNZIP32.DLL", L"TAR32.DLL"})
    CopyOneFile(testing_support::ProgramFolder() + file, program / file);

  // The target sits inside a folder of its own, so that anything written beside it shows.
  const std::wstring outer = standins.Folder() / L"outer";
  const std::wstring target = outer + L"\\target";
  const std::wstring arc = standins.Folder() / L"arc";
  CreateDirectoryW(outer.c_str(), nullptr);
  CreateDirectoryW(target.c_str(), nullptr);
  CreateDirectoryW(arc.c_str(), nullptr);
  WriteFileBytes(outer + L"\\sentinel.txt", "sentinel");
  std::vector<std::wstring> archives;
  for (const wchar_t* name : {L"one.zip", L"several.lzh", L"many.tar.gz", L"broken.zip", L"traversal.zip"}) {
    archives.push_back(arc + L"\\" + name);
    CopyOneFile(RealFixture(std::wstring(L"system\\") + name), archives.back());
  }

  WriteFileBytes(program / L"Tallowick.ini",
                 "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) +
                     "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
  std::wstring arguments = L"/DDMODE";
  for (const std::wstring& path : archives) arguments += L" \"" + path + L"\"";
  ASSERT_TRUE(program.Start(arguments));
  std::vector<AnsweredBox> answered;
  {
    MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring& text) {
      return text.find(L"続行しますか") != std::wstring::npos ? IDYES : IDOK;
    });
    EXPECT_EQ(program.WaitForExit(60000), std::optional<DWORD>(0));
    answered = boxes.Answered();
  }
  ASSERT_FALSE(answered.empty());
  // The pre-scan found the broken archive; the traversal archive failed in its extraction.
  EXPECT_EQ(answered.front().text, L"エラーが1あります。\r\n解凍を続行しますか？");

  // One top-level folder goes straight in; several top-level items get a folder of their own; the
  // traversal archive's good entry is extracted into its own folder and the other one nowhere.
  const Tree one = TreeContents(RealFixture(L"system\\src-one"));
  const Tree several = TreeContents(RealFixture(L"system\\src-several"));
  Tree expected = one;
  expected.merge(Below(L"several\\", several));
  expected.merge(Below(L"many.tar\\", several));  // the own folder drops the last extension
  expected.merge(Tree{{L"traversal\\", ""}, {L"traversal\\good.txt", "good\n"}});
  EXPECT_EQ(TreeContents(target), expected);
  EXPECT_EQ(TreeContents(outer).size(), expected.size() + 2) << "only the target and the sentinel beside it";
  EXPECT_EQ(ReadFileBytes(outer + L"\\sentinel.txt"), "sentinel");
  EXPECT_FALSE(FileExists(standins.Folder() / L"evil.txt"));

  // Deleted after success only: the broken and the traversal archives stay. The pre-scan logs the
  // broken one (a failed UNZIP32 check reads as an internal error); the batch logs the traversal
  // archive, which the library refused, with its code.
  EXPECT_FALSE(FileExists(archives[0]));
  EXPECT_FALSE(FileExists(archives[1]));
  EXPECT_FALSE(FileExists(archives[2]));
  EXPECT_TRUE(FileExists(archives[3]));
  EXPECT_TRUE(FileExists(archives[4]));
  const std::string log = ReadFileBytes(program / L"Log.txt");
  EXPECT_NE(log.find(text::ToAnsi(archives[3]) + " : Internal Error.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(text::ToAnsi(archives[4]) + " : Extract Error! Archiver DLL returned 33027 (0x8103)\r\n"),
            std::string::npos)
      << log;
}

// An easy-extraction run over real ZIPs, deleting what it extracted, with the [DDMODE] lines and the
// folder mode given, and the [GENERAL] lines given besides; the boxes it showed. Only UNZIP32 is present.
class RealZipRun {
 public:
  RealZipRun() { CopyOneFile(testing_support::ProgramFolder() + L"UNZIP32.DLL", program_ / L"UNZIP32.DLL"); }

  std::wstring Folder(const std::wstring& name) const {
    const std::wstring folder = standins_.Folder() / name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
  }
  std::vector<AnsweredBox> Run(const std::string& ddmode, char folderMode, const std::vector<std::wstring>& archives,
                               const std::string& general = "") {
    WriteFileBytes(program_ / L"Tallowick.ini",
                   "[DDMODE]\r\n" + ddmode + "[EXTRACT_DDMODE]\r\nFileNameFolder=" + folderMode +
                       "\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n" + general);
    std::wstring arguments = L"/DDMODE";
    for (const std::wstring& path : archives) arguments += L" \"" + path + L"\"";
    if (!program_.Start(arguments)) return {};
    MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
    EXPECT_EQ(program_.WaitForExit(60000), std::optional<DWORD>(0));
    return boxes.Answered();
  }
  std::string Log() const { return ReadFileBytes(program_ / L"Log.txt"); }

 private:
  testing_support::StandinSession standins_;  // first: the program inherits its control file
  ProgramRun program_;
};

// Extracted where it lies, the archive is overwritten by its own entry: what is left at its path is
// that entry, which the batch keeps, and says so.
TEST(RealArchivesSystem, AnArchiveOverwrittenByItsOwnEntryIsNotDeleted) {
  RealZipRun run;
  const std::wstring archive = run.Folder(L"arc") + L"\\selfname.zip";
  CopyOneFile(RealFixture(L"system\\selfname.zip"), archive);

  const std::vector<AnsweredBox> answered = run.Run("ExtractMode=1\r\n", '2', {archive});

  EXPECT_EQ(answered,
            (std::vector<AnsweredBox>{
                {L"Tallowick", L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + archive, IDOK},
                {L"Tallowick", L"1個のファイルを解凍完了！（1個の書庫を削除できませんでした）\r\n詳細はErrorLogをご覧下さい。", IDOK}}));
  EXPECT_EQ(ReadFileBytes(archive), ReadFileBytes(RealFixture(L"system\\src-self\\selfname.zip")));
}

// Two archives of one name into one target, each in its own folder: the second does not go into the
// first one's folder, so neither overwrites the other, and both are deleted.
TEST(RealArchivesSystem, ArchivesOfOneNameGetAFolderEach) {
  RealZipRun run;
  const std::wstring target = run.Folder(L"target");
  const std::wstring first = run.Folder(L"d1") + L"\\same.zip";
  const std::wstring second = run.Folder(L"d2") + L"\\same.zip";
  CopyOneFile(RealFixture(L"system\\d1\\same.zip"), first);
  CopyOneFile(RealFixture(L"system\\d2\\same.zip"), second);

  const std::vector<AnsweredBox> answered =
      run.Run("ExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) + "\r\n", '1', {first, second});

  EXPECT_EQ(answered, (std::vector<AnsweredBox>{{L"Tallowick", L"2個のファイルを解凍完了！", IDOK}}));
  Tree expected = Below(L"same\\", TreeContents(RealFixture(L"system\\src-same1")));
  expected.merge(Below(L"same (2)\\", TreeContents(RealFixture(L"system\\src-same2"))));
  EXPECT_EQ(TreeContents(target), expected);
  EXPECT_FALSE(FileExists(first));
  EXPECT_FALSE(FileExists(second));
}

// Overwritten in place by its own entry, the file keeps its place, and the entry gives it the
// archive's very size and last write: only the platform's change time tells. Kept, and told.
TEST(RealArchivesSystem, AnArchiveRewrittenInPlaceWithItsOwnSizeAndDateIsNotDeleted) {
  RealZipRun run;
  const std::wstring archive = run.Folder(L"arc") + L"\\selfsize.zip";
  CopyOneFile(RealFixture(L"system\\selfsize.zip"), archive);
  // The entry's stored date, 2024-01-02 03:04:06, as the library stamps the file it writes.
  FILETIME local{}, stamped{};
  ASSERT_TRUE(DosDateTimeToFileTime((44 << 9) | (1 << 5) | 2, (3 << 11) | (4 << 5) | 3, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &stamped));
  const auto lastWrite = [&] {
    win::FileHandle file(CreateFileW(archive.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    FILETIME time{};
    GetFileTime(file.Get(), nullptr, nullptr, &time);
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  {
    win::FileHandle file(CreateFileW(archive.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &stamped));
  }
  const ULONGLONG before = lastWrite();
  ASSERT_EQ(ReadFileBytes(archive).size(), 4096u);

  const std::vector<AnsweredBox> answered = run.Run("ExtractMode=1\r\n", '2', {archive});

  EXPECT_EQ(answered,
            (std::vector<AnsweredBox>{
                {L"Tallowick", L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + archive, IDOK},
                {L"Tallowick", L"1個のファイルを解凍完了！（1個の書庫を削除できませんでした）\r\n詳細はErrorLogをご覧下さい。", IDOK}}));
  EXPECT_EQ(ReadFileBytes(archive), std::string(4096, '\0'));
  EXPECT_EQ(lastWrite(), before) << "the entry was stamped with the archive's own last write";
}

// Automatic folders, one fixed target: "b.zip" writes its folder "same" straight into the target, and
// "same.zip" gets a folder of its own. Whichever comes first, neither writes into the other's folder,
// both "x.txt" keep their bytes, and both archives are deleted.
TEST(RealArchivesSystem, AFolderOfTheRunIsNeverSharedWhetherItWasAnOwnFolderOrNot) {
  const Tree top = TreeContents(RealFixture(L"system\\shared\\src-top"));
  const Tree spread = TreeContents(RealFixture(L"system\\shared\\src-spread"));
  for (const bool topFirst : {true, false}) {
    SCOPED_TRACE(topFirst ? "b.zip first" : "same.zip first");
    RealZipRun run;
    const std::wstring target = run.Folder(L"target");
    const std::wstring arc = run.Folder(L"arc");
    const std::wstring b = arc + L"\\b.zip", same = arc + L"\\same.zip";
    CopyOneFile(RealFixture(L"system\\shared\\b.zip"), b);
    CopyOneFile(RealFixture(L"system\\shared\\same.zip"), same);

    const std::vector<AnsweredBox> answered =
        run.Run("ExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) + "\r\n", '0',
                topFirst ? std::vector<std::wstring>{b, same} : std::vector<std::wstring>{same, b});

    EXPECT_EQ(answered, (std::vector<AnsweredBox>{{L"Tallowick", L"2個のファイルを解凍完了！", IDOK}}));
    Tree expected = topFirst ? top : Below(L"same\\", spread);
    expected.merge(topFirst ? Below(L"same (2)\\", spread) : Below(L"b\\", top));
    EXPECT_EQ(TreeContents(target), expected);
    EXPECT_FALSE(FileExists(b));
    EXPECT_FALSE(FileExists(same));
  }
}

// Entries the platform opens as devices were written nowhere: the archive is all that holds them.
// Those archives are kept, each with its message; one without such names is deleted as before.
TEST(RealArchivesSystem, AnArchiveWithEntriesNamedAsDevicesIsKept) {
  RealZipRun run;
  const std::wstring arc = run.Folder(L"arc");
  std::vector<std::wstring> archives;
  for (const wchar_t* name : {L"devices.zip", L"source.zip", L"plain.zip"}) {
    archives.push_back(arc + L"\\" + name);
    CopyOneFile(RealFixture(std::wstring(L"system\\devices\\") + name), archives.back());
  }

  const std::vector<AnsweredBox> answered = run.Run("ExtractMode=1\r\n", '0', archives);

  const std::wstring kept =
      L"書庫に、デバイス名（AUX、CON、NULなど）と同じ名前のファイルが含まれていたため、削除しませんでした。\r\n";
  EXPECT_EQ(answered, (std::vector<AnsweredBox>{{L"Tallowick", kept + archives[0], IDOK},
                                                {L"Tallowick", kept + archives[1], IDOK},
                                                {L"Tallowick",
                                                 L"3個のファイルを解凍完了！（2個の書庫を削除できませんでした）\r\n詳細はErrorLogをご覧下さい。",
                                                 IDOK}}));
  EXPECT_TRUE(FileExists(archives[0]));
  EXPECT_TRUE(FileExists(archives[1]));
  EXPECT_FALSE(FileExists(archives[2]));
  EXPECT_EQ(ReadFileBytes(arc + L"\\source\\main.c"), "main.c\n");
}

// Real ZIPs whose two entries land on one file: the archive is kept and the pair told, whichever
// entry the file holds now. A lone name with a trailing dot is on disk without it: that archive goes.
TEST(RealArchivesSystem, ArchivesWhoseEntriesLandOnOneFileAreKept) {
  RealZipRun run;
  const std::wstring arc = run.Folder(L"arc");
  const struct {
    const wchar_t* archive;
    const wchar_t* first;
    const wchar_t* second;
  } pairs[] = {{L"case.zip", L"A.txt", L"a.txt"},
               {L"dot.zip", L"x.", L"x"},
               {L"blank.zip", L"y ", L"y"},
               {L"dotsegment.zip", L"d/./x.txt", L"d/x.txt"},
               {L"emptysegment.zip", L"d//x.txt", L"d/x.txt"}};
  std::vector<std::wstring> archives;
  std::vector<AnsweredBox> expected;
  for (const auto& pair : pairs) {
    archives.push_back(arc + L"\\" + pair.archive);
    CopyOneFile(RealFixture(std::wstring(L"system\\folding\\") + pair.archive), archives.back());
    expected.push_back({L"Tallowick",
                        L"書庫の中の「" + std::wstring(pair.first) + L"」と「" + pair.second +
                            L"」が同じ名前のファイルになり、一方が失われるため、削除しませんでした。\r\n" +
                            archives.back(),
                        IDOK});
  }
  const std::wstring loneDot = arc + L"\\lonedot.zip";
  CopyOneFile(RealFixture(L"system\\folding\\lonedot.zip"), loneDot);
  archives.push_back(loneDot);
  expected.push_back(
      {L"Tallowick", L"6個のファイルを解凍完了！（5個の書庫を削除できませんでした）\r\n詳細はErrorLogをご覧下さい。", IDOK});

  EXPECT_EQ(run.Run("ExtractMode=1\r\n", '1', archives), expected);
  for (size_t i = 0; i < std::size(pairs); ++i) EXPECT_TRUE(FileExists(archives[i])) << text::ToAnsi(archives[i]);
  EXPECT_FALSE(FileExists(loneDot));
  EXPECT_EQ(ReadFileBytes(arc + L"\\lonedot\\dot.txt"), "entry 0 of lonedot.zip\n");
}

// The evidence is the file itself, with real ZIPs: a file of the same size that a declined overwrite
// left as it was, a name and its short form (asked of the platform now, and put in the archive in
// place of a name of the same length), two names that a hard link in the target makes one file. Each
// archive is kept and told, or every entry's bytes are on disk.
TEST(RealArchivesSystem, EachEntryMustBeAFileOfItsOwnThatTheExtractionWrote) {
  const std::wstring unwritten = L"」が解凍先に前からあるファイルに書き込まれなかったため、削除しませんでした。\r\n";
  const std::wstring oneFile = L"」が解凍先で一つのファイルになり、一方が失われるため、削除しませんでした。\r\n";
  const struct {
    const char* what;
    char folderMode;
    bool confirm;
    std::vector<std::wstring> told;  // over.zip, sn.zip, hl.zip: the box's text before the path, or "" deleted
    std::vector<std::pair<std::wstring, std::string>> files;  // in the target afterwards
  } cases[] = {
      {"no own folder, overwrites declined",
       '2',
       true,
       {L"書庫の中の「report.txt" + unwritten, L"書庫の中の「longfilename.txt」と「%short%" + oneFile,
        L"書庫の中の「one.txt" + unwritten},
       {{L"report.txt", "user draft 0001\n"}, {L"one.txt", "1234"}, {L"two.txt", "1234"}}},
      {"automatic folders, overwrites declined",
       '0',
       true,
       {L"書庫の中の「report.txt" + unwritten, L"書庫の中の「longfilename.txt」と「%short%" + oneFile, L""},
       {{L"report.txt", "user draft 0001\n"}, {L"hl\\one.txt", "one\n"}, {L"hl\\two.txt", "two\n"}}},
      {"no own folder, overwriting",
       '2',
       false,
       {L"", L"書庫の中の「longfilename.txt」と「%short%" + oneFile, L"書庫の中の「one.txt」と「two.txt" + oneFile},
       {{L"report.txt", "final report 02\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RealZipRun run;
    const std::wstring arc = run.Folder(L"arc"), target = run.Folder(L"target"), scratch = run.Folder(L"scratch");
    WriteFileBytes(scratch + L"\\longfilename.txt", "");
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW((scratch + L"\\longfilename.txt").c_str(), shortPath, MAX_PATH), 0u);
    const std::wstring alias = wcsrchr(shortPath, L'\\') + 1;
    ASSERT_EQ(alias.size(), 12u) << "the placeholder's length";
    std::string sn = ReadFileBytes(RealFixture(L"system\\evidence\\sn.zip"));
    for (size_t at = 0; (at = sn.find("XXXXXXXX.XXX", at)) != std::string::npos;)
      sn.replace(at, 12, text::ToAnsi(alias));
    const std::vector<std::wstring> archives = {arc + L"\\over.zip", arc + L"\\sn.zip", arc + L"\\hl.zip"};
    CopyOneFile(RealFixture(L"system\\evidence\\over.zip"), archives[0]);
    WriteFileBytes(archives[1], sn);
    CopyOneFile(RealFixture(L"system\\evidence\\hl.zip"), archives[2]);
    WriteFileBytes(target + L"\\report.txt", "user draft 0001\n");
    WriteFileBytes(target + L"\\one.txt", "1234");
    ASSERT_TRUE(CreateHardLinkW((target + L"\\two.txt").c_str(), (target + L"\\one.txt").c_str(), nullptr));

    const std::vector<AnsweredBox> answered = run.Run(
        "ExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) + "\r\nOverWrite=" + (c.confirm ? "1" : "0") + "\r\n",
        c.folderMode, archives);

    std::vector<std::wstring> expected, seen;
    for (size_t i = 0; i < archives.size(); ++i) {
      EXPECT_EQ(FileExists(archives[i]), !c.told[i].empty()) << text::ToAnsi(archives[i]);
      if (c.told[i].empty()) continue;
      std::wstring text = c.told[i] + archives[i];
      if (const size_t at = text.find(L"%short%"); at != std::wstring::npos) text.replace(at, 7, alias);
      expected.push_back(text);
    }
    for (size_t i = 0; i + 1 < answered.size(); ++i) seen.push_back(answered[i].text);  // the last is the end box
    EXPECT_EQ(seen, expected) << run.Log();
    for (const auto& [name, bytes] : c.files)
      EXPECT_EQ(ReadFileBytes(target + L"\\" + name), bytes) << text::ToAnsi(name);
  }
}

// Pre-scan off, error skip on: a sound ZIP and the same ZIP cut short. The sound one is extracted and
// deleted; the end box counts it and says one was not extracted, and the error log names the cut one
// with the library's code. The cut one stays.
TEST(RealArchivesSystem, AnArchiveCutShortIsCountedAndLogged) {
  RealZipRun run;
  const std::wstring target = run.Folder(L"target");
  const std::wstring arc = run.Folder(L"arc");
  const std::wstring sound = arc + L"\\sound.zip", cut = arc + L"\\cut.zip";
  CopyOneFile(RealFixture(L"system\\one.zip"), sound);
  const std::string whole = ReadFileBytes(sound);
  WriteFileBytes(cut, whole.substr(0, whole.size() / 2));

  const std::vector<AnsweredBox> answered =
      run.Run("ExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) + "\r\n", '2', {sound, cut},
              "PreScan=1\r\nErrorSkip=1\r\n");

  EXPECT_EQ(answered, (std::vector<AnsweredBox>{
                          {L"Tallowick",
                           L"1個のファイルを解凍完了！（1個のファイルを解凍できませんでした）\r\n詳細はErrorLogをご覧下さい。",
                           IDOK}}));
  EXPECT_EQ(TreeContents(target), TreeContents(RealFixture(L"system\\src-one")));
  EXPECT_FALSE(FileExists(sound));
  EXPECT_EQ(ReadFileBytes(cut), whole.substr(0, whole.size() / 2));
  const std::string log = run.Log();
  const size_t firstLineEnd = log.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_EQ(log.substr(0, 20), "...Extract Start on ");
  EXPECT_EQ(log.substr(firstLineEnd + 2),
            text::ToAnsi(cut) + " : Extract Error! Archiver DLL returned 33025 (0x8101)\r\n");
}

}  // namespace
