#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/paths.h"
#include "common/registry.h"
#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

constexpr wchar_t kUnzip32Key[] = L"Software\\ArchiverDll\\UNZIP32\\Settings";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Tallowick.exe in a program folder of its own, with the stand-ins it needs beside it and a folder of
// archives: two good ones (one and several top-level items), a broken one, a missing one, a text
// file, and one for a console archiver that runs but fails.
class BatchSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* file : {L"UNLHA32.DLL", L"UNZIP32.DLL", L"rk.exe", L"yz2dec.exe"}) {
      ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + file).c_str(), (program_ / file).c_str(), FALSE));
    }
    arc_ = standins_.Folder() / L"arc";
    target_ = standins_.Folder() / L"target";
    CreateDirectoryW(arc_.c_str(), nullptr);
    CreateDirectoryW(target_.c_str(), nullptr);
    standin::Archive one;
    one.entries = {standin::File("one.txt", 20)};
    standin::Archive several;
    several.entries = {standin::File("x.txt", 20), standin::File("y.txt", 30)};
    standin::Archive failing = one;
    failing.exitCode = 3;
    good1_ = standins_.WriteArchive(L"arc\\good1.lzh", one);
    good2_ = standins_.WriteArchive(L"arc\\good2.lzh", several);
    broken_ = arc_ + L"\\broken.lzh";
    WriteFileBytes(broken_, "not an archive");
    missing_ = arc_ + L"\\missing.lzh";
    notes_ = arc_ + L"\\notes.txt";
    WriteFileBytes(notes_, "just text");
    failingRk_ = standins_.WriteArchive(L"arc\\failing.rk", failing);
    failingYz2_ = standins_.WriteArchive(L"arc\\failing.yz2", failing);

    // What shut-down would change: the UNZIP32 value and the scratch folder.
    RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
    Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, 7);
    CreateDirectoryW((program_ / L"tmp").c_str(), nullptr);
    WriteFileBytes(program_ / L"tmp\\keep.txt", "scratch");
  }
  void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key); }

  void WriteSettings(const std::string& text) { WriteFileBytes(program_ / L"Tallowick.ini", text); }
  std::string A(const std::wstring& path) const { return text::ToAnsi(path); }

  // The command lines the archivers received, and the owner windows of the library calls.
  std::vector<std::string> Commands(const std::string& function) const {
    std::vector<std::string> lines;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function == function) lines.push_back(line.text);
    }
    return lines;
  }
  std::vector<std::string> Results(const std::string& function) const {
    std::vector<std::string> results;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function == function) results.push_back(line.result);
    }
    return results;
  }
  std::vector<std::string> Owners(const std::string& function) const {
    std::vector<std::string> owners;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function == function) owners.push_back(line.window);
    }
    return owners;
  }
  int32_t ShowResult() const {
    const Module10::RegValue value =
        Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, -99);
    return std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : -99;
  }

  testing_support::StandinSession standins_;  // first: the program inherits its control file
  ProgramRun program_;
  std::wstring arc_, target_, good1_, good2_, broken_, missing_, notes_, failingRk_, failingYz2_;
};

TEST_F(BatchSystem, AnEasyExtractionStartExtractsChecksDeletesAndEnds) {
  // Pre-scan on, target fixed, automatic own folders, archives deleted after success.
  WriteSettings("[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + A(target_) +
                "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
  ASSERT_TRUE(program_.Start(L"/DDMODE " + good1_ + L" " + good2_ + L" " + broken_ + L" " + missing_ + L" " + notes_ +
                             L" " + failingRk_));
  std::vector<AnsweredBox> answered;
  {
    MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring& text) {
      return text.find(L"続行しますか") != std::wstring::npos ? IDYES : IDOK;
    });
    EXPECT_EQ(program_.WaitForExit(60000), std::optional<DWORD>(0));
    answered = boxes.Answered();
  }

  EXPECT_EQ(answered, (std::vector<AnsweredBox>{
                          {L"Tallowick", L"エラーが3あります。\r\n解凍を続行しますか？", IDYES},
                          {L"Tallowick", L"エラーが3件ありました。詳細はErrorLogをご覧下さい。", IDOK},
                          {L"Tallowick", L"2個のファイルを解凍完了！（1個のファイルを解凍できませんでした）\r\n詳細はErrorLogをご覧下さい。", IDOK},
                      }));

  // Easy extraction never extracts flat; no confirmation; one item straight in, several in a folder.
  EXPECT_EQ(Commands("Unlha"), (std::vector<std::string>{
                                   "x -c1 -m1 -y1 -jf0 \"" + A(good1_) + "\" \"" + A(target_) + "\\\"",
                                   "x -c1 -m1 -y1 -jf0 \"" + A(good2_) + "\" \"" + A(target_) + "\\good2\\\"",
                               }));
  const std::vector<std::string> owners = Owners("Unlha");
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_NE(owners[0], "0");
  EXPECT_EQ(owners[0], owners[1]);
  const std::vector<std::string> rk = Commands("extract");
  ASSERT_EQ(rk.size(), 1u);
  EXPECT_TRUE(EndsWith(rk[0], " -x -y -O -D\"" + A(target_) + "\\failing\" \"" + A(failingRk_) + "\"")) << rk[0];
  EXPECT_EQ(Results("extract"), std::vector<std::string>{"3"});

  EXPECT_TRUE(FileExists(target_ + L"\\one.txt"));
  EXPECT_TRUE(FileExists(target_ + L"\\good2\\x.txt"));
  EXPECT_TRUE(FileExists(target_ + L"\\good2\\y.txt"));
  EXPECT_FALSE(FolderExists(target_ + L"\\good1"));
  EXPECT_TRUE(FolderExists(target_ + L"\\failing"));  // made before the tool ran

  // Deleted after success only; the failed console archiver's archive stays.
  EXPECT_FALSE(FileExists(good1_));
  EXPECT_FALSE(FileExists(good2_));
  EXPECT_TRUE(FileExists(broken_));
  EXPECT_TRUE(FileExists(notes_));
  EXPECT_TRUE(FileExists(failingRk_));

  const std::string log = ReadFileBytes(program_ / L"Log.txt");
  const size_t firstLineEnd = log.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_EQ(log.substr(0, 20), "...Extract Start on ");
  // The batch's line for the console archiver that failed follows the pre-scan's block.
  EXPECT_EQ(log.substr(firstLineEnd + 2), A(missing_) + " is not Exist!!\r\n" + A(broken_) +
                                              " is Abnormal Archive or Broken!\r\n" + A(notes_) +
                                              " is not Archive!\r\n" + A(failingRk_) +
                                              " : Extract Error! Archiver EXE returned 3 (0x3)\r\n");

  // The end puts the UNZIP32 value back and runs none of the shut-down steps.
  EXPECT_EQ(ShowResult(), 7);
  EXPECT_TRUE(FileExists(program_ / L"tmp\\keep.txt"));
  const std::string settings = ReadFileBytes(program_ / L"Tallowick.ini");
  EXPECT_EQ(settings.find("TargetPlace"), std::string::npos);
  EXPECT_EQ(settings.find("Left="), std::string::npos);
}

// A target of 300 characters is read whole, never as the first 255 of them: an existing one is
// extracted into exactly (the archivers get its short form); one that is not there yet, which the
// archivers cannot be given, is refused with its message and nothing is extracted.
TEST_F(BatchSystem, ALongTargetPathIsUsedWholeOrRefused) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "existing" : "not there yet");
    const std::wstring base = standins_.Folder() / (exists ? L"long1" : L"long2");
    std::wstring target = base;
    while (target.size() + 40 < 300) target += L"\\a long folder name of thirty c";
    target += L"\\" + std::wstring(299 - target.size(), L'z');
    ASSERT_EQ(target.size(), 300u);
    if (exists) {
      ASSERT_NO_THROW(Module5::MakeFolderTree(target));
    }
    const std::wstring archive = arc_ + L"\\long" + (exists ? L"1" : L"2") + L".lzh";
    ASSERT_TRUE(CopyFileW(good1_.c_str(), archive.c_str(), FALSE));
    WriteSettings("[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + A(target) +
                  "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
    standins_.ClearJournal();
    ProgramRun program;
    CopyFileW((program_ / L"UNLHA32.DLL").c_str(), (program / L"UNLHA32.DLL").c_str(), FALSE);
    CopyFileW((program_ / L"Tallowick.ini").c_str(), (program / L"Tallowick.ini").c_str(), FALSE);
    ASSERT_TRUE(program.Start(L"/DDMODE \"" + archive + L"\""));
    std::vector<AnsweredBox> answered;
    {
      MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
      EXPECT_EQ(program.WaitForExit(60000), std::optional<DWORD>(0));
      answered = boxes.Answered();
    }

    if (exists) {
      EXPECT_EQ(answered, (std::vector<AnsweredBox>{{L"Tallowick", L"1個のファイルを解凍完了！", IDOK}}));
      EXPECT_TRUE(FileExists(target + L"\\one.txt"));
      EXPECT_FALSE(FileExists(archive));
    } else {
      EXPECT_EQ(answered,
                (std::vector<AnsweredBox>{
                    {L"Tallowick", L"解凍先のフォルダのパスが長すぎるため、解凍を中止します。\r\n" + target, IDOK}}));
      EXPECT_TRUE(Commands("Unlha").empty());
      EXPECT_TRUE(FileExists(archive));
    }
    // Nothing went anywhere else: below the base only the target's own folders and what it holds.
    std::vector<std::wstring> written;
    for (const auto& [path, bytes] : testing_support::TreeContents(base)) {
      if (path.back() != L'\\') written.push_back(path);
    }
    EXPECT_EQ(written, exists ? std::vector<std::wstring>{target.substr(base.size() + 1) + L"\\one.txt"}
                              : std::vector<std::wstring>{});
  }
}

// rk.exe in a program folder under a folder with a blank, with a program planted at the first word of
// that path; and rk.exe with a folder named "rk" beside it. The batch starts rk.exe itself for an rk
// archive and a self-extracting one, never the planted program and never the folder, and deletes
// each archive once its entries came out.
TEST_F(BatchSystem, RkIsStartedItselfWhateverLiesBesideItsPath) {
  for (const std::wstring subfolder : {L"aq dir", L"tools"}) {
    SCOPED_TRACE(testing::PrintToString(subfolder));
    ProgramRun program(subfolder);
    ASSERT_TRUE(CopyFileW((program_ / L"rk.exe").c_str(), (program / L"rk.exe").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW((program / L"rk").c_str(), nullptr));
    const std::wstring& folder = program.Folder();  // "...\\aq dir\\": "...\\aq.exe" comes first
    const std::wstring planted = folder.substr(0, folder.size() - subfolder.size() - 1) + L"aq.exe";
    ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"caldix.exe").c_str(), planted.c_str(), FALSE));
    standins_.SetControl("CALDIX", "wait", "0");
    const std::string tag = text::ToAnsi(subfolder.substr(0, 2));
    standin::Archive sfx;
    sfx.entries = {standin::File("from-setup-" + tag + ".txt", 12)};
    sfx.sfx = std::vector<std::string>{"RK"};
    const std::wstring setup = standins_.WriteArchive(L"arc\\setup-" + subfolder.substr(0, 2) + L".exe", sfx);
    standin::Archive plain;
    plain.entries = {standin::File("from-rk.txt", 7)};
    const std::wstring rk = standins_.WriteArchive(L"arc\\plain-" + subfolder.substr(0, 2) + L".rk", plain);
    WriteFileBytes(program / L"Tallowick.ini",
                   "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + A(target_) +
                       "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
    standins_.ClearJournal();
    ASSERT_TRUE(program.Start(L"/DDMODE \"" + setup + L"\" \"" + rk + L"\""));
    {
      MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
      EXPECT_EQ(program.WaitForExit(60000), std::optional<DWORD>(0));
    }

    std::vector<std::string> programs;
    for (const standin::JournalLine& line : standins_.Journal()) programs.push_back(line.library);
    EXPECT_THAT(programs, testing::Each(testing::Eq("rk.exe")));
    const std::vector<std::string> extractions = Commands("extract");
    ASSERT_EQ(extractions.size(), 2u);
    const std::string quotedProgram = "\"" + A(program / L"rk.exe") + "\" ";
    for (const std::string& line : extractions) EXPECT_TRUE(line.starts_with(quotedProgram)) << line;
    EXPECT_TRUE(FileExists(target_ + L"\\from-setup-" + subfolder.substr(0, 2) + L".txt"));
    // A console archiver's archive goes into a folder of its own.
    EXPECT_TRUE(FileExists(target_ + L"\\plain-" + subfolder.substr(0, 2) + L"\\from-rk.txt"));
    EXPECT_FALSE(FileExists(setup));
    EXPECT_FALSE(FileExists(rk));
  }
}

TEST_F(BatchSystem, ANormalStartWithTheStartButtonAndTheUsualPlace) {
  // いつものところ in code page 932; pre-scan off, so the batch meets every kind of archive itself.
  WriteSettings(
      "[EXTRACT_NORMAL]\r\nTargetPlace=\x82\xa2\x82\xc2\x82\xe0\x82\xcc\x82\xc6\x82\xb1\x82\xeb\r\n"
      "FileNameFolder=0\r\n[GENERAL]\r\nPreScan=1\r\nOpenFolder=0\r\nAlwaysPath=" +
      A(target_) + "\r\n");
  ASSERT_TRUE(
      program_.Start(good1_ + L" " + good2_ + L" " + broken_ + L" " + missing_ + L" " + notes_ + L" " + failingYz2_));
  HWND window = program_.WaitForWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ListBoxItems(window).size(), 6u);

  std::vector<std::wstring> panelsWhileAsked;
  MessageBoxAnswerer boxes(program_.Process(), [&](const std::wstring&, const std::wstring&) {
    panelsWhileAsked.push_back(StatusBarText(window, 1));
    return IDOK;
  });
  HWND start = FindWindowExW(window, nullptr, L"Button", L"解凍(&S)");
  ASSERT_NE(start, nullptr);
  PostMessageW(start, BM_CLICK, 0, 0);
  for (int waited = 0; boxes.Answered().size() < 3 && waited < 60000; waited += 100) Sleep(100);
  Sleep(300);  // the last box's answer reaches the program

  EXPECT_EQ(boxes.Answered(), (std::vector<AnsweredBox>{
                                  {L"Tallowick", L"存在しないファイルです。場所を確認してください。", IDOK},
                                  {L"Tallowick", L"対応していない形式のファイルです", IDOK},
                                  {L"Tallowick", L"2個のファイルを解凍完了！（4個のファイルを解凍できませんでした）\r\n詳細はErrorLogをご覧下さい。", IDOK},
                              }));
  const std::wstring end = L"2個のファイルを解凍完了！（4個のファイルを解凍できませんでした）";
  EXPECT_EQ(panelsWhileAsked, (std::vector<std::wstring>{L"4個目(全体:6個)のファイルを解凍中",
                                                         L"5個目(全体:6個)のファイルを解凍中", end}));
  EXPECT_EQ(StatusBarText(window, 1), end);
  const std::wstring elapsed = StatusBarText(window, 2);
  EXPECT_EQ(elapsed.substr(0, 6), L"00:00:") << text::ToAnsi(elapsed);
  EXPECT_EQ(elapsed.size(), 8u);
  EXPECT_TRUE(ListBoxItems(window).empty());

  // The broken archive reaches its library, which refuses it; the missing one and the text file do not.
  // Its entries could not be listed: it was to go into a folder of its own, which goes again.
  EXPECT_EQ(Commands("Unlha"), (std::vector<std::string>{
                                   "x -c1 -m1 -y1 -jf0 \"" + A(good1_) + "\" \"" + A(target_) + "\\\"",
                                   "x -c1 -m1 -y1 -jf0 \"" + A(good2_) + "\" \"" + A(target_) + "\\good2\\\"",
                                   "x -c1 -m1 -y1 -jf0 \"" + A(broken_) + "\" \"" + A(target_) + "\\broken\\\"",
                               }));
  EXPECT_FALSE(FileExists(target_ + L"\\broken"));
  const std::vector<std::string> yz2 = Commands("extract");
  ASSERT_EQ(yz2.size(), 1u);
  EXPECT_TRUE(EndsWith(yz2[0], " -y -d" + A(target_) + "\\failing " + A(failingYz2_) + " -j")) << yz2[0];
  EXPECT_EQ(Results("extract"), std::vector<std::string>{"3"});
  EXPECT_TRUE(FileExists(target_ + L"\\one.txt"));
  EXPECT_TRUE(FileExists(target_ + L"\\good2\\y.txt"));
  for (const std::wstring& kept : {good1_, good2_, broken_, notes_, failingYz2_}) EXPECT_TRUE(FileExists(kept));
  // No pre-scan: the batch's lines have a block of their own, in list order.
  const std::string log = ReadFileBytes(program_ / L"Log.txt");
  const size_t firstLineEnd = log.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_EQ(log.substr(0, 20), "...Extract Start on ");
  EXPECT_EQ(log.substr(firstLineEnd + 2), A(broken_) + " : Extract Error! Archiver DLL returned 33025 (0x8101)\r\n" +
                                              A(missing_) + " is not Exist!!\r\n" + A(notes_) +
                                              " is not Archive!\r\n" + A(failingYz2_) +
                                              " : Extract Error! Archiver EXE returned 3 (0x3)\r\n");
  EXPECT_EQ(ShowResult(), 0);  // while the program runs

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_.WaitForExit(), std::optional<DWORD>(0));
  EXPECT_EQ(ShowResult(), 7);
  EXPECT_FALSE(FileExists(program_ / L"tmp\\keep.txt"));  // this end runs the shut-down
}

}  // namespace
