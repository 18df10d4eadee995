#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/handles.h"
#include "common/text.h"
#include "program_run.h"
#include "remote_list_view.h"
#include "support/standins.h"

using testing_support::CopyOneFile;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RealFixture;
using testing_support::WriteFileBytes;

namespace {


// The viewer's "解凍（いつものところへ）" command, as its pop-up menu sends it.
constexpr WPARAM kExtractAlwaysCommand = 204;

TEST(ViewerSystem, ListsTheQueuedArchiveExtractsOneEntryAndDeletesAnother) {
  testing_support::StandinSession standins;  // before the program starts: it inherits the control file
  ProgramRun program;
  ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"UNLHA32.DLL").c_str(), (program / L"UNLHA32.DLL").c_str(),
                        FALSE));
  const std::wstring out = standins.Folder() / L"out";
  CreateDirectoryW(out.c_str(), nullptr);
  WriteFileBytes(program / L"Tallowick.ini", "[GENERAL]\r\nShowListViewer=1\r\nAlwaysPath=" + text::ToAnsi(out) +
                                                 "\r\nMakeFolder4ListView=0\r\n[EXTRACT_ARCVIEW]\r\nOverWrite=0\r\n");
  standin::Archive archive;
  archive.entries = {standin::File("doc/readme.txt", 1200), standin::File("b.txt", 3000000)};
  archive.entries[1].packed = 1500000;
  // Consistent with the sizes: 1,500,000 of 3,000,000 is one half, or 500 in thousandths. The
  // differing sizes also let columns 2 and 3 be told apart.
  archive.entries[1].ratio = 500;
  const std::wstring path = standins.WriteArchive(L"a.lzh", archive);

  ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
  ASSERT_NE(program.WaitForWindow(), nullptr);
  HWND viewer = nullptr;
  // The lambda keeps the handle it finds, so viewer is set once the wait succeeds.
  ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(L"Tallowick.frmListViewer", path.c_str())) != nullptr; }));
  HWND list = FindWindowExW(viewer, nullptr, WC_LISTVIEWW, nullptr);
  ASSERT_NE(list, nullptr);
  RemoteListView rows(list);
  // Finding the window does not show that its rows are filled, so the count is awaited before they
  // are read.
  ASSERT_TRUE(WaitFor([&] { return rows.Count() == 2; }));
  const std::vector<std::vector<std::wstring>> shown = rows.Rows();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0][0], L"doc/readme.txt");
  EXPECT_EQ(shown[1][0], L"b.txt");
  EXPECT_EQ(shown[1][2], L"3,000,000");
  EXPECT_EQ(shown[1][3], L"1,500,000");

  // Extract b.txt through the menu into the usual folder.
  standins.ClearJournal();
  ASSERT_TRUE(rows.Select(L"b.txt"));
  PostMessageW(viewer, WM_COMMAND, kExtractAlwaysCommand, 0);
  EXPECT_TRUE(WaitFor([&] { return FileExists(out + L"\\b.txt"); }));

  // Delete doc/readme.txt with the Delete key: the list comes back with the one entry left.
  ASSERT_TRUE(rows.Select(L"doc/readme.txt"));
  PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
  // The count is tested first, so no text is asked of a list that may be empty while it is
  // refilled; the name shows that the right entry went.
  EXPECT_TRUE(WaitFor([&] { return rows.Count() == 1 && rows.Text(0, 0) == L"b.txt"; }));
  EXPECT_EQ(ReadFileBytes(path).find("readme.txt"), std::string::npos);

  std::vector<std::string> commands;
  for (const standin::JournalLine& line : standins.Journal()) {
    if (line.function == "Unlha") commands.push_back(line.text);
  }
  const std::string a = text::ToAnsi(path), o = text::ToAnsi(out);
  // Compares whole command lines in order, so an extra, missing or reordered Unlha call fails too.
  EXPECT_EQ(commands, (std::vector<std::string>{
                          "e -c1 -m1 -y1  \"" + a + "\" \"" + o + "\\\" b.txt -y -jf0",
                          "d \"" + a + "\" \"doc/readme.txt\"",
                      }));
  EXPECT_TRUE(FileExists(standins.Folder() / L"a.lzh"));
}

// The same viewer over archives made by Debian's archivers: the rows come from their real headers
// and one entry comes out as it went in.
TEST(ViewerSystem, ListsRealArchivesAndExtractsOneEntryFromEach) {
  const std::string alpha = ReadFileBytes(RealFixture(L"system\\src-viewer\\alpha.txt"));
  const std::string beta = ReadFileBytes(RealFixture(L"system\\src-viewer\\sub\\beta.txt"));
  // The day the fixture was made, as the date column begins.
  SYSTEMTIME made{};
  {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    GetFileAttributesExW(RealFixture(L"system\\src-viewer\\sub\\beta.txt").c_str(), GetFileExInfoStandard, &data);
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &made);
  }
  wchar_t day[16];
  // Ten characters, such as 2001/02/03, to match the first ten of the date column.
  swprintf(day, std::size(day), L"%04u/%02u/%02u", made.wYear, made.wMonth, made.wDay);

  for (const wchar_t* name : {L"viewer.lzh", L"viewer.zip"}) {
    SCOPED_TRACE(text::ToAnsi(name));
    // Fresh for each archive, so the out folder checked at the end holds just this pass's
    // extraction.
    testing_support::StandinSession standins;
    ProgramRun program;
    for (const wchar_t* file : {L"UNLHA32.DLL", L"UNZIP32.DLL"})
      CopyOneFile(testing_support::ProgramFolder() + file, program / file);
    const std::wstring out = standins.Folder() / L"out";
    CreateDirectoryW(out.c_str(), nullptr);
    WriteFileBytes(program / L"Tallowick.ini", "[GENERAL]\r\nShowListViewer=1\r\nAlwaysPath=" + text::ToAnsi(out) +
                                                   "\r\nMakeFolder4ListView=0\r\n[EXTRACT_ARCVIEW]\r\nOverWrite=0\r\n");
    const std::wstring path = standins.Folder() / name;
    CopyOneFile(RealFixture(std::wstring(L"system\\") + name), path);

    ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
    ASSERT_NE(program.WaitForWindow(), nullptr);
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(L"Tallowick.frmListViewer", path.c_str())) != nullptr; }));
    RemoteListView rows(FindWindowExW(viewer, nullptr, WC_LISTVIEWW, nullptr));
    ASSERT_TRUE(WaitFor([&] { return rows.Count() == 3; })) << rows.Count();
    std::vector<std::vector<std::wstring>> shown = rows.Rows();
    // Makes the checks independent of the order in which the viewer lists the entries. Rows
    // compare by their first cell, and "sub/" sorts before "sub/beta.txt" as its prefix.
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0][0], L"alpha.txt");
    EXPECT_EQ(shown[0][2], std::to_wstring(alpha.size()));
    EXPECT_EQ(shown[1][0], L"sub/");
    EXPECT_EQ(shown[2][0], L"sub/beta.txt");
    EXPECT_EQ(shown[2][1].substr(0, 10), day);
    const std::wstring betaSize = std::to_wstring(beta.size());  // 18,893 bytes
    // Puts the separator before the last three digits: "18893" becomes "18" and "893", joined as
    // "18,893". This holds for four to six digits.
    EXPECT_EQ(shown[2][2], betaSize.substr(0, betaSize.size() - 3) + L"," + betaSize.substr(betaSize.size() - 3));
    // Compressed: fewer bytes and a ratio below 100 per cent.
    const std::wstring packed = shown[2][3];
    // Compares whole thousands, the digits before the comma: the packed figure must be below 18,
    // that is under 18,000 bytes.
    EXPECT_LT(std::stoi(packed.substr(0, packed.find(L','))), std::stoi(betaSize.substr(0, betaSize.size() - 3)));
    EXPECT_LT(std::stod(shown[2][4]), 100.0) << text::ToAnsi(shown[2][4]);

    ASSERT_TRUE(rows.Select(L"sub/beta.txt"));
    PostMessageW(viewer, WM_COMMAND, kExtractAlwaysCommand, 0);
    // Waits for equal content rather than mere existence, since the file can appear before it is
    // fully written.
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(out + L"\\beta.txt") == beta; }));
    EXPECT_EQ(testing_support::TreeContents(out).size(), 1u);
  }
}

}  // namespace
