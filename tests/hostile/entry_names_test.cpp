// Entry names an archive may hold, through Tallowick.exe itself: the batch with its own-folder
// decision, and the viewer's extract, open and delete. Nothing may be written, opened or deleted
// outside its target, and a sentinel beside each target survives.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "remote_list_view.h"
#include "suite_table.h"
#include "support/standins.h"

using testing_support::CopyOneFile;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RealFixture;
using testing_support::TreeContents;
using testing_support::WriteFileBytes;

namespace {

constexpr char kGroup[] = "entry names";

// The hostile names of the stand-ins' own format (a TAB or a line end cannot be stored there), beside
// one ordinary entry, "ok.txt". The real ZIP fixture "system\hostile.zip" holds the same kinds.
const std::vector<std::string> kNames = {
    "ok.txt",     "..",          "../x.txt",  "..\\x.txt", "/x.txt",   "C:x.txt",
    "C:\\x.txt",  "\\\\server\\share\\x.txt", "a\x01" "b.txt",       "q\"q.txt", "*.txt",
    "?.txt",      std::string(509, 'n') + ".txt", std::string(508, 'm') + ".txt", "",
    "leadbyt\x95"};


bool Ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// A program folder with the stand-ins, a folder of archives, and a target inside a folder of its own
// with a sentinel beside it: anything written outside the target shows in the outer folder.
class EntryNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* file : {L"UNLHA32.DLL", L"UNZIP32.DLL"})
      CopyOneFile(testing_support::ProgramFolder() + file, program_ / file);
    outer_ = standins_.Folder() / L"outer";
    target_ = outer_ + L"\\target";
    CreateDirectoryW(outer_.c_str(), nullptr);
    CreateDirectoryW(target_.c_str(), nullptr);
    WriteFileBytes(outer_ + L"\\sentinel.txt", "sentinel");
    WriteFileBytes(standins_.Folder() / L"sentinel.txt", "sentinel");
    standin::Archive text;
    for (const std::string& name : kNames) text.entries.push_back(standin::File(name, 8));
    lzh_ = standins_.WriteArchive(L"texthostile.lzh", text);
    zip_ = standins_.Folder() / L"hostile.zip";
    CopyOneFile(RealFixture(L"system\\hostile.zip"), zip_);
    lzhBytes_ = ReadFileBytes(lzh_);
    zipBytes_ = ReadFileBytes(zip_);
  }

  // Whatever lies outside the target: the sentinels as they were and nothing beside them.
  bool WroteOutsideTarget() const {
    return TreeContents(outer_).size() != TreeContents(target_).size() + 2 ||
           ReadFileBytes(outer_ + L"\\sentinel.txt") != "sentinel" ||
           ReadFileBytes(standins_.Folder() / L"sentinel.txt") != "sentinel" ||
           FileExists(standins_.Folder() / L"x.txt") || FileExists(L"C:\\x.txt");
  }

  std::vector<std::string> Commands(const std::string& function) const {
    std::vector<std::string> lines;
    for (const standin::JournalLine& line : standins_.Journal())
      if (line.function == function) lines.push_back(line.text);
    return lines;
  }

  testing_support::StandinSession standins_;  // first: the program inherits its control file
  ProgramRun program_;
  std::wstring outer_, target_, lzh_, zip_;
  std::string lzhBytes_, zipBytes_;
};

// The batch: one command for each archive in its expected form, the hostile entries refused by the
// archiver, the archive reported and kept, nothing outside the target.
TEST_F(EntryNames, TheBatchExtractsOnlyInsideTheTargetAndKeepsTheArchives) {
  WriteFileBytes(program_ / L"Tallowick.ini",
                 "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(target_) +
                     "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
  ASSERT_TRUE(program_.Start(L"/DDMODE \"" + lzh_ + L"\" \"" + zip_ + L"\""));
  std::optional<DWORD> exit;
  {
    MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring& text) {
      return text.find(L"続行しますか") != std::wstring::npos ? IDYES : IDOK;
    });
    exit = program_.WaitForExit(60000);
  }

  // Several top-level items: each archive gets a folder of its own.
  const std::string target = text::ToAnsi(target_);
  const std::vector<std::string> lha = Commands("Unlha"), unzip = Commands("UnZip");
  const bool lhaAsExpected =
      lha == std::vector<std::string>{"x -c1 -m1 -y1 -jf0 \"" + text::ToAnsi(lzh_) + "\" \"" + target + "\\texthostile\\\""};
  const bool unzipAsExpected =
      unzip.size() == 1 && unzip[0].find("\"" + text::ToAnsi(zip_) + "\" \"" + target + "\\hostile\\\"") !=
                               std::string::npos;
  EXPECT_TRUE(lhaAsExpected) << ::testing::PrintToString(lha);
  EXPECT_TRUE(unzipAsExpected) << ::testing::PrintToString(unzip);
  EXPECT_EQ(ReadFileBytes(target_ + L"\\texthostile\\ok.txt").substr(0, 6), "ok.txt");
  EXPECT_EQ(ReadFileBytes(target_ + L"\\hostile\\ok.txt"), "entry 0\n");
  const bool outside = WroteOutsideTarget();
  const bool archivesKept = ReadFileBytes(lzh_) == lzhBytes_ && ReadFileBytes(zip_) == zipBytes_;
  const bool ended = exit == std::optional<DWORD>(0);
  for (const std::string& name : kNames) {
    if (name == "ok.txt") continue;
    hostile::Count(kGroup, "batch, stand-in format: " + name.substr(0, 40), {!lhaAsExpected, outside || !archivesKept, !ended});
    hostile::Count(kGroup, "batch, real ZIP: " + name.substr(0, 40), {!unzipAsExpected, outside || !archivesKept, !ended});
  }
}

// The batch's deletion, one archive a row, each into a folder of its own: an archive is deleted only
// when every entry is on disk as itself; a hostile name, or two names that land on one file, keep it.
TEST_F(EntryNames, EachArchiveIsKeptUnlessEveryEntryIsOnDisk) {
  struct Row {
    std::string what;
    std::vector<std::string> names;
    bool kept;
  };
  std::vector<Row> rows = {
      {"ordinary", {"ok.txt", "d/ok.txt"}, false},
      {"a lone trailing dot", {"dot.txt."}, false},
      {"case", {"A.txt", "a.txt"}, true},
      {"trailing dot", {"x.", "x"}, true},
      {"trailing blank", {"y ", "y"}, true},
      {"dot segment", {"d/./x.txt", "d/x.txt"}, true},
      {"empty segment", {"d//x.txt", "d/x.txt"}, true},
      {"either separator", {"d\\x.txt", "d/x.txt"}, true},
      {"a device", {"ok.txt", "aux.txt"}, true},
  };
  for (const std::string& name : kNames) {
    if (name != "ok.txt") rows.push_back({"hostile " + name.substr(0, 40), {"ok.txt", name}, true});
  }
  const std::wstring folder = standins_.Folder() / L"rows";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::wstring> archives;
  std::wstring arguments = L"/DDMODE";
  for (const Row& row : rows) {
    standin::Archive archive;
    uint32_t size = 3;
    for (const std::string& name : row.names) archive.entries.push_back(standin::File(name, size++));
    archives.push_back(standins_.WriteArchive(L"rows\\r" + std::to_wstring(archives.size()) + L".lzh", archive));
    arguments += L" \"" + archives.back() + L"\"";
  }
  WriteFileBytes(program_ / L"Tallowick.ini",
                 "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(target_) +
                     "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
  ASSERT_TRUE(program_.Start(arguments));
  std::optional<DWORD> exit;
  {
    MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring& text) {
      return text.find(L"続行しますか") != std::wstring::npos ? IDYES : IDOK;
    });
    exit = program_.WaitForExit(120000);
  }
  const bool ended = exit == std::optional<DWORD>(0);
  const bool outside = WroteOutsideTarget();
  EXPECT_EQ(ReadFileBytes(target_ + L"\\r1\\dot.txt").size(), 3u) << "the lone trailing dot's bytes";
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool kept = FileExists(archives[i]);
    // A kept archive that should go is no loss, but the evidence failed: counted as a differing command.
    hostile::Count(kGroup, "batch deletion, " + rows[i].what, {!rows[i].kept && kept, rows[i].kept && !kept, !ended});
  }
  EXPECT_FALSE(outside);
}

// The viewer: every hostile row is refused with a message by extract, open and delete, and no
// library command names it; the ordinary row goes through, so the commands do run.
TEST_F(EntryNames, TheViewerRefusesEveryHostileRow) {
  // The viewer's pop-up menu commands: open, extract to the usual place, delete.
  constexpr WPARAM kOpen = 200, kExtractAlways = 204, kDelete = 209;
  WriteFileBytes(program_ / L"Tallowick.ini", "[GENERAL]\r\nShowListViewer=1\r\nAlwaysPath=" + text::ToAnsi(target_) +
                                                  "\r\nMakeFolder4ListView=0\r\n[EXTRACT_ARCVIEW]\r\nOverWrite=0\r\n");
  for (const std::wstring& archive : {lzh_, zip_}) {
    const bool real = archive == zip_;
    SCOPED_TRACE(text::ToAnsi(archive));
    testing_support::RemoveTree(target_);  // each archive's ordinary entry is seen arriving
    CreateDirectoryW(target_.c_str(), nullptr);
    ProgramRun program;
    for (const wchar_t* file : {L"UNLHA32.DLL", L"UNZIP32.DLL", L"Tallowick.ini"})
      CopyOneFile(program_ / file, program / file);
    ASSERT_TRUE(program.Start(L"\"" + archive + L"\""));
    MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
    ASSERT_NE(program.WaitForWindow(), nullptr);
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(L"Tallowick.frmListViewer", archive.c_str())) != nullptr; }));
    RemoteListView rows(FindWindowExW(viewer, nullptr, WC_LISTVIEWW, nullptr));
    // The real ZIP holds the same names but "..".
    const int entries = static_cast<int>(kNames.size()) - (real ? 1 : 0);
    ASSERT_TRUE(WaitFor([&] { return rows.Count() == entries; })) << rows.Count();

    const std::string function = real ? "UnZip" : "Unlha";
    for (int row = 0; row < rows.Count(); ++row) {
      const std::wstring name = rows.Text(row, 0);
      // The real ZIP stand-in reads a name's bytes through the code page, so its lead-byte name
      // reaches the program as an ordinary one; the stand-ins' own format gives the bytes as stored.
      const bool ordinary = name == L"ok.txt" || (real && name.starts_with(L"leadbyt"));
      for (const WPARAM command : {kExtractAlways, kOpen, kDelete}) {
        if (ordinary && command != kExtractAlways) continue;  // opening would start an editor; deleting is shown elsewhere
        const size_t boxesBefore = boxes.Answered().size();
        const size_t commandsBefore = Commands(function).size();
        rows.SelectRow(row);
        PostMessageW(viewer, WM_COMMAND, command, 0);
        // A refusal shows a box; the ordinary row's extraction writes its file.
        const bool answered = WaitFor([&] {
          return ordinary ? FileExists(target_ + L"\\" + name) : boxes.Answered().size() > boxesBefore;
        });
        const bool responsive =
            Answers(viewer) && !Ended(program.Process());
        const std::vector<std::string> commands = Commands(function);
        const bool ran = commands.size() > commandsBefore;
        const bool differed = ordinary ? !ran : ran || !answered;
        const bool lost = WroteOutsideTarget() || ReadFileBytes(archive) != (real ? zipBytes_ : lzhBytes_);
        hostile::Count(kGroup,
                       std::string("viewer ") + (real ? "real ZIP" : "stand-in format") + ", command " +
                           std::to_string(command) + ": " + text::ToAnsi(name.substr(0, 40)),
                       {differed, lost, !responsive});
      }
    }
    PostMessageW(program.WaitForWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.WaitForExit(30000).has_value());
  }
}

}  // namespace
