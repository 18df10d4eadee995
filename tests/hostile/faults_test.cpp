// Faults around a running batch, through Tallowick.exe itself: each is reported, nothing is deleted
// that was not extracted, and the program keeps answering and ends when asked.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/special_folder.h"
#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "suite_table.h"
#include "support/standins.h"

using testing_support::CopyOneFile;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

constexpr char kGroup[] = "faults";


// `count` entries of 16 bytes, "f0.txt", "f1.txt"...: two or more get a folder of their own.
standin::Archive Entries(int count) {
  standin::Archive archive;
  for (int i = 0; i < count; ++i) archive.entries.push_back(standin::File("f" + std::to_string(i) + ".txt", 16));
  return archive;
}

// Whether the archive's own folder holds all its entries, or else the archive is still there.
bool ExtractedOrKept(const std::wstring& archive, const std::wstring& folder, int files) {
  for (int i = 0; i < files; ++i)
    if (!FileExists(folder + L"\\f" + std::to_wstring(i) + L".txt")) return FileExists(archive);
  return true;
}


// Ends every process started from `folder` (a console archiver left running by a test).
void EndProcessesIn(const std::wstring& folder) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size) && _wcsnicmp(path, folder.c_str(), folder.size()) == 0)
      TerminateProcess(process, 1);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}


class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* file : {L"UNLHA32.DLL", L"rk.exe"})
      CopyOneFile(testing_support::ProgramFolder() + file, program_ / file);
    target_ = standins_.Folder() / L"target";
    CreateDirectoryW(target_.c_str(), nullptr);
    CreateDirectoryW((standins_.Folder() / L"arc").c_str(), nullptr);
  }
  void TearDown() override { EndProcessesIn(program_.Folder()); }

  std::wstring Write(const std::wstring& name, const standin::Archive& archive) {
    return standins_.WriteArchive(L"arc\\" + name, archive);
  }
  void EasyExtraction(const std::wstring& target) {
    WriteFileBytes(program_ / L"Tallowick.ini",
                   "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(target) +
                       "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nOpenFolder=0\r\n");
  }
  // Starts an easy extraction of `archives`, answers every box, and waits for the end; while it runs,
  // `during` may act (it gets the main window).
  std::optional<DWORD> Run(const std::vector<std::wstring>& archives, const std::function<void(HWND)>& during = {}) {
    std::wstring arguments = L"/DDMODE";
    for (const std::wstring& path : archives) arguments += L" \"" + path + L"\"";
    if (!program_.Start(arguments)) return std::nullopt;
    MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring& text) {
      return text.find(L"続行しますか") != std::wstring::npos ? IDYES : IDOK;
    });
    // The main window, shown or not: an easy extraction runs with it hidden.
    if (during) during(WaitForProcessWindow(program_.Process(), L"Tallowick v1.4.9", false));
    const std::optional<DWORD> exit = program_.WaitForExit(60000);
    answered_ = boxes.Answered();
    return exit;
  }
  // Whether the batch has reached the archive's extraction: its own-folder walk, after the
  // pre-scan's, has ended (the library journals a command only when it returns).
  bool ExtractionBegun(const std::wstring& archive) const {
    int walks = 0;
    for (const standin::JournalLine& line : standins_.Journal())
      walks += line.function == "UnlhaOpenArchive" && line.text == text::ToAnsi(archive);
    return walks >= 2;
  }

  testing_support::StandinSession standins_;  // first: the program inherits its control file
  ProgramRun program_;
  std::wstring target_;
  std::vector<AnsweredBox> answered_;
};

// A library that fails half-way, a full disk, an archive removed between the pre-scan and its
// extraction: each reported and kept (the removed one is gone by the user's hand, not the program's),
// while the good archives around them are extracted and deleted.
TEST_F(Faults, FailuresInTheMiddleOfABatch) {
  EasyExtraction(target_);
  standin::Archive slow = Entries(2);
  slow.sleepMs = 2500;
  standin::Archive halfWay = Entries(3);
  halfWay.failAfter = 1;
  standin::Archive full = Entries(2);
  full.diskFull = true;
  const std::wstring first = Write(L"slow.lzh", slow), removed = Write(L"removed.lzh", Entries(1)),
                     failing = Write(L"halfway.lzh", halfWay), fullDisk = Write(L"full.lzh", full),
                     good = Write(L"good.lzh", Entries(2));
  bool responsive = true;
  const std::optional<DWORD> exit = Run({first, removed, failing, fullDisk, good}, [&](HWND window) {
    // While the first archive's extraction waits, the second goes away.
    WaitFor([&] { return ExtractionBegun(first); });
    Sleep(300);
    DeleteFileW(removed.c_str());
    // A library call holds the window's thread while it works; the window answers once it returns.
    responsive = window && Answers(window);
  });
  const bool ended = exit == std::optional<DWORD>(0);

  // The good ones: extracted, then deleted.
  hostile::Count(kGroup, "the archives around the faults",
                 {false, FileExists(first) || FileExists(good) || !FileExists(target_ + L"\\slow\\f1.txt") ||
                             !FileExists(target_ + L"\\good\\f1.txt"),
                  !ended || !responsive});
  hostile::Count(kGroup, "an archive removed between the pre-scan and its extraction",
                 {false, FileExists(target_ + L"\\removed\\f0.txt") || FileExists(target_ + L"\\f0.txt"),
                  !ended || !responsive});
  hostile::Count(kGroup, "a library that fails half-way", {false, !FileExists(failing), !ended});
  EXPECT_EQ(ReadFileBytes(target_ + L"\\halfway\\f0.txt").size(), 16u);
  EXPECT_FALSE(FileExists(target_ + L"\\halfway\\f1.txt"));
  hostile::Count(kGroup, "a full target", {false, !FileExists(fullDisk), !ended});
  // The missing archive has its box; the end box counts the two successes and the three archives not
  // extracted, which the error log names.
  EXPECT_EQ(answered_, (std::vector<AnsweredBox>{
                           {L"Tallowick", L"存在しないファイルです。場所を確認してください。", IDOK},
                           {L"Tallowick", L"2個のファイルを解凍完了！（3個のファイルを解凍できませんでした）\r\n詳細はErrorLogをご覧下さい。", IDOK},
                       }));
}

// The target goes away while the batch runs, or is a file that cannot hold anything.
TEST_F(Faults, ATargetRemovedOrUnwritable) {
  {
    EasyExtraction(target_);
    standin::Archive slow = Entries(2);
    slow.sleepMs = 2000;
    const std::wstring first = Write(L"slow.lzh", slow), second = Write(L"second.lzh", Entries(2));
    const std::optional<DWORD> exit = Run({first, second}, [&](HWND) {
      WaitFor([&] { return ExtractionBegun(first); });
      Sleep(300);
      testing_support::RemoveTree(target_);
    });
    // Each archive is either extracted whole and deleted, or kept.
    hostile::Count(kGroup, "a target removed during the batch",
                   {false,
                    !ExtractedOrKept(first, target_ + L"\\slow", 2) ||
                        !ExtractedOrKept(second, target_ + L"\\second", 2),
                    exit != std::optional<DWORD>(0)});
  }
  {
    ProgramRun program;
    CopyOneFile(testing_support::ProgramFolder() + L"UNLHA32.DLL", program / L"UNLHA32.DLL");
    const std::wstring blocked = standins_.Folder() / L"blocked";
    WriteFileBytes(blocked, "a read-only file where the target folder should be");
    SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(program / L"Tallowick.ini", "[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(blocked) +
                                                   "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n"
                                                   "[GENERAL]\r\nOpenFolder=0\r\n");
    const std::wstring archive = Write(L"blocked.lzh", Entries(2));
    ASSERT_TRUE(program.Start(L"/DDMODE \"" + archive + L"\""));
    std::optional<DWORD> exit;
    {
      MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
      exit = program.WaitForExit(60000);
    }
    hostile::Count(kGroup, "a target that cannot be written",
                   {false, !FileExists(archive) || ReadFileBytes(blocked).find("read-only") == std::string::npos,
                    exit != std::optional<DWORD>(0)});
    SetFileAttributesW(blocked.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A console archiver that never ends within its wait: the window still answers, and the user can
// still close the program, which then waits for it no longer; the archive is kept, deletion on.
TEST_F(Faults, AConsoleArchiverThatNeverEnds) {
  // いつものところ in code page 932, the usual place being the target; pre-scan on.
  WriteFileBytes(program_ / L"Tallowick.ini",
                 "[EXTRACT_NORMAL]\r\nTargetPlace=\x82\xa2\x82\xc2\x82\xe0\x82\xcc\x82\xc6\x82\xb1\x82\xeb\r\n"
                 "FileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nPreScan=0\r\nOpenFolder=0\r\nAlwaysPath=" +
                     text::ToAnsi(target_) + "\r\n");
  standin::Archive endless = Entries(1);
  endless.sleepMs = 600000;
  const std::wstring archive = Write(L"endless.rk", endless);
  ASSERT_TRUE(program_.Start(L"\"" + archive + L"\""));
  MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
  HWND window = program_.WaitForWindow();
  ASSERT_NE(window, nullptr);
  PostMessageW(FindWindowExW(window, nullptr, L"Button", L"解凍(&S)"), BM_CLICK, 0, 0);
  // The tool's own folder is made before it starts.
  WaitFor([&] { return FolderExists(target_ + L"\\endless"); });
  Sleep(1000);
  const bool responsive = Answers(window);
  PostMessageW(window, WM_CLOSE, 0, 0);
  const std::optional<DWORD> exit = program_.WaitForExit(20000);
  hostile::Count(kGroup, "a console archiver that never ends, and the user closes the program",
                 {false, !FileExists(archive), !responsive || exit != std::optional<DWORD>(0)});
  EXPECT_TRUE(boxes.Answered().empty()) << "no box on the way out";
}

// Corvane.dll missing: asking for a shortcut says so, and the program goes on and ends normally.
TEST_F(Faults, CorvaneMissing) {
  const std::wstring sendTo = Module8::GetSpecialFolder(9) + L"\\Tallowick.lnk";
  DeleteFileW(sendTo.c_str());
  ASSERT_TRUE(program_.Start(L"/DDMODE"));
  MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
  HWND window = program_.WaitForWindow(L"Option");
  ASSERT_NE(window, nullptr);
  HWND box = FindControl(window, L"「送る」に登録する");
  ASSERT_NE(box, nullptr);
  SendMessageW(box, BM_CLICK, 0, 0);
  PostMessageW(FindControl(window, L"OK"), BM_CLICK, 0, 0);
  const std::optional<DWORD> exit = program_.WaitForExit(30000);
  const std::vector<AnsweredBox> answered = boxes.Answered();
  EXPECT_EQ(answered.size(), 1u) << "one message for the missing library";
  hostile::Count(kGroup, "Corvane.dll missing", {false, FileExists(sendTo), exit != std::optional<DWORD>(0)});
  DeleteFileW(sendTo.c_str());
}

}  // namespace
