/*
 * Checks the path helpers against real files and the real Windows API: splitting and quoting
 * paths, recognizing device names, making and removing folder trees, searching PATH, and restoring
 * the long, correctly cased form of a path. Pure text rules are tested as tables, while the rest
 * works inside a TempDir made for each test. Some tests change the current folder or PATH, which
 * belong to the whole process, and must put them back before they end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/paths.h"
#include "common/platform_segment.h"
#include "ui/file_name_check.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Ignores case without using a locale. The search may return a folder in another case than the
// test spelled it, which is still the same folder on Windows.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The temporary folder may be given in its short 8.3 form. The zeroed buffer turns a failed call
// into "", which ExpandLongPathTest checks for.
std::wstring LongForm(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  GetLongPathNameW(path.c_str(), buffer, MAX_PATH);
  return buffer;
}

// Throws unless the call fails with our failure of the given kind.
template <typename Call>
void ExpectFailure(tallowick::FailureKind kind, Call call) {
  // ADD_FAILURE records the miss and does not throw, so the handler below does not see it. An
  // exception of another type passes through and fails the test in the framework.
  try {
    call();
    ADD_FAILURE() << "no failure";
  } catch (const tallowick::Failure& failure) {
    EXPECT_EQ(static_cast<int>(failure.Kind()), static_cast<int>(kind)) << failure.what();
  }
}

// Only a backslash separates folders, and a path without one has "c:\" as its parent. The
// extension starts after the last dot of the whole path, even a folder's: "C:\my.dir\file" splits
// into "C:\my" and "dir\file". With no dot at all, the extension is the whole path and
// RemoveExtension fails.
TEST(PathSplitting, Table) {
  struct Row {
    std::wstring path, parent, fileName;
    std::optional<std::wstring> withoutExtension;  // nullopt: fails
    std::wstring extension;
  };
  const std::vector<Row> rows = {
      {L"C:\\a.lzh", L"C:", L"a.lzh", L"C:\\a", L"lzh"},
      {L"C:\\dir\\sub\\", L"C:\\dir\\sub", L"", std::nullopt, L"C:\\dir\\sub\\"},
      {L"a.lzh", L"c:\\", L"a.lzh", L"a", L"lzh"},
      {L"C:\\dir\\Archive.LZH", L"C:\\dir", L"Archive.LZH", L"C:\\dir\\Archive", L"LZH"},
      {L"C:\\my.dir\\file", L"C:\\my.dir", L"file", L"C:\\my", L"dir\\file"},
      {L"C:\\dir\\file", L"C:\\dir", L"file", std::nullopt, L"C:\\dir\\file"},
      {L"C:\\dir\\a.tar.gz", L"C:\\dir", L"a.tar.gz", L"C:\\dir\\a.tar", L"gz"},
      {L"C:/dir/a.lzh", L"c:\\", L"C:/dir/a.lzh", L"C:/dir/a", L"lzh"},
      {L"\\\\srv\\share\\書庫.ZIP", L"\\\\srv\\share", L"書庫.ZIP", L"\\\\srv\\share\\書庫", L"ZIP"},
      {L"", L"c:\\", L"", std::nullopt, L""},
  };
  for (const Row& row : rows) {
    // The row's address less the start of the vector gives its index.
    SCOPED_TRACE(testing::Message() << "path #" << (&row - rows.data()));
    EXPECT_EQ(Module5::GetParentFolder(row.path), row.parent);
    EXPECT_EQ(Module5::GetFileName(row.path), row.fileName);
    EXPECT_EQ(Module5::GetExtension(row.path), row.extension);
    if (row.withoutExtension) {
      EXPECT_EQ(Module5::RemoveExtension(row.path), *row.withoutExtension);
    } else {
      ExpectFailure(tallowick::FailureKind::InvalidArgument, [&] { Module5::RemoveExtension(row.path); });
    }
  }
}

// A path is put in quotes only if it holds a plain blank; otherwise it comes back unchanged, the
// empty one included.
TEST(QuotePathSpaces, Table) {
  struct Row {
    std::wstring path, expected;
  };
  // clang-format off
  std::vector<Row> rows = {
      {L"C:\\Program Files\\a.exe", L"\"C:\\Program Files\\a.exe\""},
      {L"C:\\dir\\a.exe", L"C:\\dir\\a.exe"},
      {L"C:\\全角　空白\\a.exe", L"C:\\全角　空白\\a.exe"},  // only the plain blank counts
      {L"", L""},
      {L" ", L"\" \""},
      {std::wstring(L"a b\0c d", 7), L"\"a b\""},  // the text ends at a NUL
  };
  // clang-format on
  // Every length around the platform's 260-character buffer, and far beyond: a blank anywhere, a
  // closing backslash or none.
  for (size_t length : {1, 255, 256, 257, 258, 259, 260, 261, 262, 600}) {
    // Ten lengths with four combinations each, less the one skipped, add 39 rows. With a length of
    // 259 and a blank, the quoted result has 261 characters, more than the platform's buffer
    // holds.
    for (const bool blank : {false, true}) {
      for (const bool backslash : {false, true}) {
        if (length == 1 && blank && backslash) continue;  // one character is one or the other
        std::wstring path(length, L'p');
        if (blank) path[length / 2] = L' ';
        // A closing backslash must not change the result: nothing is doubled or dropped before the
        // closing quote.
        if (backslash) path.back() = L'\\';
        rows.push_back({path, blank ? L"\"" + path + L"\"" : path});
      }
    }
  }
  for (const Row& row : rows) {
    EXPECT_EQ(Module5::QuotePathSpaces(row.path), row.expected) << "length " << row.path.size();
  }
}

// What counts is the part before the first dot or colon, without its trailing blanks and in any
// case: "com1 .log" gives "com1". Leading blanks are kept, so " aux" is an ordinary name, and the
// port number must be a single plain digit from 1 to 9.
TEST(PlatformSegment, NamesDeviceTable) {
  struct Row {
    std::wstring segment;
    bool device;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {L"CON", true},  {L"con", true},  {L"aux.txt", true}, {L"Nul.tar.gz", true}, {L"prn.", true},
      {L"COM1", true}, {L"com9.log", true}, {L"LPT1", true}, {L"lpt9.c", true}, {L"com1 .log", true},
      {L"aux  ", true}, {L"conin$", true}, {L"CONOUT$.txt", true}, {L"aux:stream", true},
      {L"COM0", false}, {L"COM10", false}, {L"LPT", false}, {L"auxx.txt", false}, {L" aux", false},
      {L"x.aux", false}, {L"console", false}, {L"nul_.txt", false}, {L"ｃｏｎ", false}, {L"", false},
      {L"..", false}, {L"com¹", false},
  };
  // clang-format on
  for (const Row& row : rows) {
    EXPECT_EQ(PlatformSegment::NamesDevice(row.segment), row.device) << testing::PrintToString(row.segment);
  }
  // The premise, asked of the platform itself: a full path ending in such a name names the device.
  for (const wchar_t* name : {L"aux.txt", L"nul.tar.gz", L"com1 .log", L"LPT9"}) {
    wchar_t full[MAX_PATH];
    // The folder need not exist, since this call works on the text alone.
    ASSERT_GT(GetFullPathNameW((std::wstring(L"C:\\dir\\") + name).c_str(), MAX_PATH, full, nullptr), 0u);
    EXPECT_EQ(std::wstring(full).substr(0, 4), L"\\\\.\\") << testing::PrintToString(std::wstring(name));
  }

  // Both slashes separate, and a device name counts in any position, not just the last:
  // "aux/readme" is caught by its folder. The whole segment has to match, so "auxiliary" passes.
  EXPECT_TRUE(PlatformSegment::AnySegmentNamesDevice(L"sub/nul.txt"));
  EXPECT_TRUE(PlatformSegment::AnySegmentNamesDevice(L"src\\con.h"));
  EXPECT_TRUE(PlatformSegment::AnySegmentNamesDevice(L"aux/readme"));
  EXPECT_FALSE(PlatformSegment::AnySegmentNamesDevice(L"src/auxiliary/c.h"));
  EXPECT_FALSE(PlatformSegment::AnySegmentNamesDevice(L"C:\\data\\a.txt"));
}

// An empty name passes this check, so a caller that needs a name has to test for that itself.
TEST(IsValidFileName, RejectsForbiddenCharactersWithMessage) {
  for (const std::wstring name : {L"a b.txt", L"書庫 (1).lzh", L"", L"a.b.c"}) {
    testing_support::ScriptedPrompts prompts;  // any prompt fails the test
    EXPECT_TRUE(Module5::IsValidFileName(name));
  }
  for (const wchar_t bad : std::wstring(L"\\/:,;*?\"<>|")) {
    // New for each character, so that exactly one prompt is expected and seen per call.
    testing_support::ScriptedPrompts prompts;
    prompts.ExpectMessage();
    EXPECT_FALSE(Module5::IsValidFileName(L"name" + std::wstring(1, bad) + L".txt")) << static_cast<char>(bad);
    ASSERT_EQ(prompts.Seen().size(), 1u);
    const ui::PromptRequest& box = prompts.Seen()[0];
    EXPECT_EQ(box.title, L"Tallowick");
    EXPECT_EQ(box.text, L"ファイル名に次の文字は使えません。\r\n\\ / : , * ? \" < > |");
    // The style combines icon and buttons in one number; each mask picks out one of them.
    EXPECT_EQ(box.style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(box.style & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  }
}

// CreateDirectoryW makes one level per call, so "new" has to be made before "b c", while "have" is
// already there and must not count as a failure.
TEST(MakeFolderTree, MakesEveryMissingFolder) {
  TempDir temp;
  CreateDirectoryW((temp / L"have").c_str(), nullptr);
  Module5::MakeFolderTree(temp / L"have\\new\\b c");
  EXPECT_TRUE(FolderExists(temp / L"have\\new\\b c"));

  // Doubled and trailing backslashes name no further folder.
  Module5::MakeFolderTree(temp / L"x\\\\y\\");
  EXPECT_TRUE(FolderExists(temp / L"x\\y"));
  Module5::MakeFolderTree(temp / L"x\\y");  // all there: nothing to do
}

// The first path is blocked by a file where a folder is needed, the second by characters Windows
// forbids in names. "made" comes before the bad segment, so it exists by the time of the failure
// and is not taken back.
TEST(MakeFolderTree, FailureGoesToCallerAndMadeFoldersStay) {
  TempDir temp;
  CreateDirectoryW((temp / L"a").c_str(), nullptr);
  WriteFileBytes(temp / L"a\\file", "x");
  ExpectFailure(tallowick::FailureKind::FileSystem, [&] { Module5::MakeFolderTree(temp / L"a\\file\\sub"); });
  ExpectFailure(tallowick::FailureKind::FileSystem, [&] { Module5::MakeFolderTree(temp / L"made\\bad<name>\\sub"); });
  EXPECT_TRUE(FolderExists(temp / L"made"));
}

// Starts each test with keep.txt in the base and two files in a\b, one with a blank in its name.
// RemoveFolderTree deletes the files of the folder named by the relative path, then removes
// emptied folders upwards.
class RemoveFolderTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    base_ = temp_ / L"ArcFiles";
    Module5::MakeFolderTree(base_ + L"\\a\\b");
    WriteFileBytes(base_ + L"\\keep.txt", "k");
    WriteFileBytes(base_ + L"\\a\\b\\1.txt", "1");
    WriteFileBytes(base_ + L"\\a\\b\\two words.txt", "2");
  }
  TempDir temp_;
  // Has no closing backslash; the tests add one where they need it.
  std::wstring base_;
};

// Once b is empty it goes, then a. The base's own files are not touched when a relative folder is
// given.
TEST_F(RemoveFolderTreeTest, ClimbsBackToTheBase) {
  EXPECT_TRUE(Module5::RemoveFolderTree(base_, L"a\\b"));
  EXPECT_FALSE(FolderExists(base_ + L"\\a"));
  EXPECT_TRUE(FileExists(base_ + L"\\keep.txt"));
}

TEST_F(RemoveFolderTreeTest, BaseWithTrailingBackslashStopsThereToo) {
  // The result is false although a and b are gone, so with this spelling of the base false does
  // not mean that nothing was deleted.
  EXPECT_FALSE(Module5::RemoveFolderTree(base_ + L"\\", L"a\\b"));
  EXPECT_FALSE(FolderExists(base_ + L"\\a"));
  EXPECT_TRUE(FolderExists(base_));
}

TEST_F(RemoveFolderTreeTest, LeavesSubfoldersAndFoldersThatAreNotEmpty) {
  WriteFileBytes(base_ + L"\\a\\other.txt", "o");
  CreateDirectoryW((base_ + L"\\a\\b\\c").c_str(), nullptr);
  WriteFileBytes(base_ + L"\\a\\b\\c\\deep.txt", "d");
  EXPECT_TRUE(Module5::RemoveFolderTree(base_, L"a\\b"));
  EXPECT_FALSE(FileExists(base_ + L"\\a\\b\\1.txt"));
  EXPECT_FALSE(FileExists(base_ + L"\\a\\b\\two words.txt"));
  EXPECT_TRUE(FileExists(base_ + L"\\a\\b\\c\\deep.txt"));
  EXPECT_TRUE(FileExists(base_ + L"\\a\\other.txt"));
}

TEST_F(RemoveFolderTreeTest, EmptyRelativeFolderClearsAndRemovesTheBase) {
  DeleteFileW((base_ + L"\\keep.txt").c_str());
  // Removes a and b but leaves the base, even though it is empty by now; the next line needs it to
  // write last.txt.
  Module5::RemoveFolderTree(base_, L"a\\b");
  WriteFileBytes(base_ + L"\\last.txt", "l");
  // An empty relative folder means the base itself, so its files are deleted and the folder goes
  // too.
  EXPECT_TRUE(Module5::RemoveFolderTree(base_, L""));
  EXPECT_FALSE(FolderExists(base_));
}

TEST_F(RemoveFolderTreeTest, NeverDeletesOutsideTheBase) {
  WriteFileBytes(temp_ / L"outside.txt", "o");
  // Every row climbs above the base: by itself, after a detour through a, with forward slashes,
  // and with a last segment that has a blank and a dot behind the two dots. Each is refused before
  // anything is deleted, as the three files below show.
  for (const std::wstring relative : {L"..", L"a\\..\\..", L"a/../..", L"a\\b\\..\\..\\.. ."}) {
    EXPECT_FALSE(Module5::RemoveFolderTree(base_, relative)) << testing::PrintToString(relative);
  }
  EXPECT_TRUE(FileExists(temp_ / L"outside.txt"));
  EXPECT_TRUE(FileExists(base_ + L"\\keep.txt"));
  EXPECT_TRUE(FileExists(base_ + L"\\a\\b\\1.txt"));
}

// A folder that is already gone counts as success, so a cleanup can be repeated.
TEST_F(RemoveFolderTreeTest, MissingFolderIsNoFailure) {
  EXPECT_TRUE(Module5::RemoveFolderTree(base_, L"none\\at\\all"));
  EXPECT_TRUE(FolderExists(base_ + L"\\a\\b"));
}

TEST(FindFileOnPath, GivesTheFolderOfTheHit) {
  // A leftover value shows that the call overwrites the folder on a hit and empties it on a miss.
  std::wstring folder = L"stale";
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_TRUE(Module6::FindFileOnPath(L"kernel32.dll", folder));
  EXPECT_TRUE(SameText(folder, std::wstring(system) + L"\\")) << testing::PrintToString(folder);

  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  const std::wstring programName = Module5::GetFileName(program);
  // Found in the program's own folder, though the test adds nothing to PATH.
  EXPECT_TRUE(Module6::FindFileOnPath(programName, folder));
  EXPECT_TRUE(SameText(folder, testing_support::ProgramFolder()));

  // A full path is found as it is; nothing is left of it once its own length is cut.
  EXPECT_TRUE(Module6::FindFileOnPath(program, folder));
  EXPECT_EQ(folder, L"");

  folder = L"stale";
  EXPECT_FALSE(Module6::FindFileOnPath(L"no-such-program-1b7c.exe", folder));
  EXPECT_EQ(folder, L"");
}

TEST(FindFileOnPath, HitLongerThanTheBufferIsStillFound) {
  TempDir temp;
  std::wstring deep = temp.Path();
  // Each step adds 21 characters until the folder has at least 230. With the 45 of the file name,
  // the full path has 275 or more.
  while (deep.size() < 230) {
    deep += std::wstring(20, L'f');
    CreateDirectoryW(deep.c_str(), nullptr);
    deep += L'\\';
  }
  const std::wstring name = std::wstring(40, L'n') + L".tool";
  WriteFileBytes(deep + name, "t");
  // Guards the premise: a shorter path would fit the buffer and the test would prove nothing.
  ASSERT_GT((deep + name).size(), 261u);

  std::wstring folder;
  bool found = false;
  {
    // The block limits the change of PATH to the search itself.
    testing_support::ScopedPathFolder onPath(deep);
    found = Module6::FindFileOnPath(name, folder);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(SameText(folder, deep)) << testing::PrintToString(folder);
}

// The current folder may be wherever a file association started the program (a download folder): a
// file found only there, or in a folder PATH names relative to it, is not found. PATH's folders
// named in full still count.
TEST(FindFileOnPath, NeverLooksInTheCurrentFolder) {
  TempDir current;
  const std::wstring here = L"tlwk-current-only.exe", below = L"tlwk-below-only.exe";
  WriteFileBytes(current / here, "t");
  CreateDirectoryW((current / L"bin").c_str(), nullptr);
  WriteFileBytes(current / (L"bin\\" + below), "t");
  // Declared after the temporary folder and so destroyed before it: Windows does not remove a
  // folder that is a process's current one.
  testing_support::ScopedCurrentFolder inside(current.Path());
  const struct {
    std::wstring pathFolder;  // put first on PATH
    std::wstring name;
    bool found;
  } cases[] = {
      {L"", here, false},
      {L".", here, false},
      {L".\\", here, false},
      {L"bin", below, false},
      {current.Path().substr(0, 2) + L"bin", below, false},  // the drive's current folder
      {current.Path(), here, true},
      {current / L"bin", below, true},
  };
  // The row built from the first two characters gives, for a temporary folder on C:, "C:bin". That
  // means bin below the current folder of drive C, so it is relative despite its drive letter and
  // must not be found.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pathFolder));
    testing_support::ScopedPathFolder onPath(c.pathFolder);
    std::wstring folder = L"stale";
    EXPECT_EQ(Module6::FindFileOnPath(c.name, folder), c.found);
    if (c.found) {
      // The returned folder ends in a backslash whether or not the entry on PATH did.
      EXPECT_TRUE(SameText(folder, c.pathFolder.ends_with(L'\\') ? c.pathFolder : c.pathFolder + L"\\"))
          << testing::PrintToString(folder);
    } else {
      EXPECT_EQ(folder, L"");
    }
  }
}

// A folder named like the file, in a folder searched first, is passed over for the file further on.
TEST(FindFileOnPath, FindsFilesOnly) {
  TempDir first, second;
  const std::wstring name = L"tlwk-named-like-a-folder.exe";
  CreateDirectoryW((first / name).c_str(), nullptr);
  // In the first pass only the folder of that name exists and the search has to fail; in the
  // second it must go on past that folder to the file.
  for (const bool fileFurtherOn : {false, true}) {
    SCOPED_TRACE(fileFurtherOn);
    if (fileFurtherOn) WriteFileBytes(second / name, "t");
    testing_support::ScopedPathFolder later(second.Path());
    // Each of these puts its folder at the front of PATH, so the one made last is searched first.
    testing_support::ScopedPathFolder earlier(first.Path());
    std::wstring folder = L"stale";
    EXPECT_EQ(Module6::FindFileOnPath(name, folder), fileFurtherOn);
    EXPECT_TRUE(fileFurtherOn ? SameText(folder, second.Path()) : folder.empty()) << testing::PrintToString(folder);
    EXPECT_FALSE(Module6::FindFileOnPath(first / name, folder));  // a full path of a folder
  }
}

// Holds two folders with mixed-case names, so that a path given in lower case has something to be
// restored to.
class ExpandLongPathTest : public testing::Test {
 protected:
  void SetUp() override {
    // Results are compared exactly, so the expected paths must start from the long form too. A
    // short temporary path would make correct answers look wrong.
    folder_ = LongForm(temp_.Path());
    ASSERT_FALSE(folder_.empty());
    CreateDirectoryW((folder_ + L"Long Folder Name").c_str(), nullptr);
    WriteFileBytes(folder_ + L"Long Folder Name\\Mixed Case Archive.lzh", "a");
    CreateDirectoryW((folder_ + L"Docs").c_str(), nullptr);
    WriteFileBytes(folder_ + L"Docs\\a.lzh", "a");
  }
  TempDir temp_;
  std::wstring folder_;  // long form, with a trailing backslash
};

TEST_F(ExpandLongPathTest, Table) {
  wchar_t shortForm[MAX_PATH] = {};
  // On a volume without short names this gives the long path back, and the first row then tests
  // only the case and the blanks.
  ASSERT_NE(GetShortPathNameW((folder_ + L"Long Folder Name\\Mixed Case Archive.lzh").c_str(), shortForm, MAX_PATH),
            0u);
  std::wstring lowerShort = shortForm;
  CharLowerBuffW(lowerShort.data(), static_cast<DWORD>(lowerShort.size()));
  std::wstring lowerFolder = folder_;
  CharLowerBuffW(lowerFolder.data(), static_cast<DWORD>(lowerFolder.size()));

  const std::wstring longFile = folder_ + L"Long Folder Name\\Mixed Case Archive.lzh";
  struct Row {
    std::wstring path, expected;
  };
  // Blanks around the path are dropped, and a path that names nothing on disk gives "". A bare
  // drive gets its backslash, and a server with its share is put in capitals, but only when a
  // backslash closes the share.
  const std::vector<Row> rows = {
      {L"  " + lowerShort + L"  ", longFile},
      {lowerFolder + L"long folder name\\mixed case archive.lzh", longFile},
      {lowerFolder + L"long folder name\\", folder_ + L"Long Folder Name"},  // trailing backslash dropped
      {lowerFolder + L"long folder name\\missing.lzh", L""},
      {lowerFolder + L"nowhere\\mixed case archive.lzh", L""},
      // A wildcard names no file, though it matches one.
      {lowerFolder + L"long folder name\\*.lzh", L""},
      {lowerFolder + L"long folder name\\mixed case archive.lz?", L""},
      {L"c:", L"C:\\"},
      {L"c:\\", L"C:\\"},
      {L"   ", L""},
      {L"", L""},
      {L"\\\\server\\share", L""},
      {L"\\\\server\\share\\", L"\\\\SERVER\\SHARE\\"},
      {L"\\/server\\share\\", L"\\/SERVER\\SHARE\\"},
      {L"//server/share\\", L""},  // only a backslash ends the server and the share
      {L"\\\\server", L""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Module13::ExpandLongPath(row.path), row.expected) << testing::PrintToString(row.path);
  }
}

// Alone, or with one cache for the whole walk: the same answers.
TEST_F(ExpandLongPathTest, WalkOfAFolderTreeInAnyOrder) {
  const std::wstring top = folder_ + L"Top Folder";
  Module5::MakeFolderTree(top + L"\\Sub One\\Deeper Still");
  Module5::MakeFolderTree(top + L"\\Sub Two");
  const std::vector<std::wstring> files = {
      top + L"\\First.lzh",      top + L"\\Sub One\\A.zip", top + L"\\Sub One\\Deeper Still\\B.rar",
      top + L"\\Sub One\\C.zip", top + L"\\Sub Two\\D.7z",  top + L"\\Second.lzh",
  };
  for (const std::wstring& file : files) WriteFileBytes(file, "x");
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "one cache" : "alone");
    // One cache serves both rounds and the removal below, so the second round is answered with the
    // folders already known; the next pass starts with an empty one.
    Module13::LongFolderCache cache;
    const auto expand = [&](const std::wstring& path) {
      return cached ? Module13::ExpandLongPath(path, cache) : Module13::ExpandLongPath(path);
    };
    for (int round = 0; round < 2; ++round) {
      for (const std::wstring& file : files) {
        std::wstring lower = file;
        CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
        EXPECT_EQ(expand(lower), file);
        // A folder known to the cache must not make a missing file in it look present.
        EXPECT_EQ(expand(lower + L"x"), L"");
        // The closing backslash marks a folder, and the answer comes without it.
        EXPECT_EQ(expand(Module5::GetParentFolder(lower) + L"\\"), Module5::GetParentFolder(file));
      }
    }
    // A file or folder removed since is not taken from an earlier answer.
    const std::wstring removed = top + L"\\Sub One\\Deeper Still";
    // files[2] is the only file in that folder, which has to be empty before it can be removed.
    DeleteFileW(files[2].c_str());
    RemoveDirectoryW(removed.c_str());
    // Even with a warm cache the file and the folder are checked on disk for each call.
    EXPECT_EQ(expand(files[2]), L"");
    EXPECT_EQ(expand(removed + L"\\"), L"");
    // Rebuilds the tree for the pass with the cache.
    CreateDirectoryW(removed.c_str(), nullptr);
    WriteFileBytes(files[2], "x");
  }
}

// A folder's name changes between two calls in quick succession: a plain call stands alone and
// gives the new name; a cache keeps the one it found until its walk is over.
TEST_F(ExpandLongPathTest, AFolderRenamedIsSeenByTheNextPlainCall) {
  const std::wstring before = folder_ + L"Renamed\\";
  Module5::MakeFolderTree(before);
  WriteFileBytes(before + L"a.lzh", "a");
  WriteFileBytes(before + L"b.lzh", "b");
  Module13::LongFolderCache walk;
  EXPECT_EQ(Module13::ExpandLongPath(folder_ + L"renamed\\a.lzh"), before + L"a.lzh");
  EXPECT_EQ(Module13::ExpandLongPath(folder_ + L"renamed\\a.lzh", walk), before + L"a.lzh");
  // Same name, other case: the path given still names the folder.
  ASSERT_TRUE(MoveFileW((folder_ + L"Renamed").c_str(), (folder_ + L"Moved").c_str()));
  ASSERT_TRUE(MoveFileW((folder_ + L"Moved").c_str(), (folder_ + L"RENAMED").c_str()));
  EXPECT_EQ(Module13::ExpandLongPath(folder_ + L"renamed\\b.lzh"), folder_ + L"RENAMED\\b.lzh");
  // This walk learned the folder as "Renamed" from its first call and keeps that spelling. b.lzh
  // is still found through the old name because Windows ignores case.
  EXPECT_EQ(Module13::ExpandLongPath(folder_ + L"renamed\\b.lzh", walk), before + L"b.lzh");
  Module13::LongFolderCache nextWalk;
  EXPECT_EQ(Module13::ExpandLongPath(folder_ + L"renamed\\b.lzh", nextWalk), folder_ + L"RENAMED\\b.lzh");
}

TEST_F(ExpandLongPathTest, RelativePathIsLookedUpFromTheCurrentFolder) {
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  // The results are only collected here and compared after the previous current folder is back,
  // since that setting is shared by every test in the process.
  const std::wstring found = Module13::ExpandLongPath(L"docs\\A.LZH");
  const std::wstring missing = Module13::ExpandLongPath(L"docs\\none.lzh");
  // The same relative path from another folder names another file.
  SetCurrentDirectoryW((folder_ + L"Long Folder Name").c_str());
  const std::wstring elsewhere = Module13::ExpandLongPath(L"docs\\A.LZH");
  SetCurrentDirectoryW(previous);
  // The answer to a relative path starts with a backslash and leaves out the current folder, so by
  // itself it does not name the file.
  EXPECT_EQ(found, L"\\Docs\\a.lzh");
  EXPECT_EQ(missing, L"");
  // "Long Folder Name" has no docs folder, so an answer here would mean that the earlier lookup
  // had been reused.
  EXPECT_EQ(elsewhere, L"");
}

}  // namespace
