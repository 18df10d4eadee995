/*
 * Tests dialogs, special folders, free disk space, registry access and Windows version names. The
 * dialog tests queue answers in a ScriptedPrompts object, call the dialog functions in the same
 * order and then inspect the recorded requests. The other tests, apart from the version table, run
 * against the real system, so their results depend on the machine. The registry tests share one
 * key under HKEY_CURRENT_USER, which their fixture deletes before and after each test, and they
 * use raw registry calls to prepare values or to verify what was stored.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "common/failure.h"
#include "common/free_space.h"
#include "common/os_version.h"
#include "common/registry.h"
#include "common/special_folder.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

namespace {

using testing_support::ScriptedPrompts;
using ui::PromptKind;

// What every caller does with a returned buffer: keep the text before the first NUL.
std::wstring Cut(const std::wstring& buffer) {
  // A buffer without a NUL gives an empty text, not the whole buffer, so a result that lost its
  // terminator fails the comparison with a non-empty path.
  const size_t nul = buffer.find(L'\0');
  return nul == std::wstring::npos ? L"" : buffer.substr(0, nul);
}

// Compares by code unit without regard to case, because Windows paths that differ only in case
// name the same folder. The lengths are passed explicitly, so text behind an embedded NUL would
// count as a difference.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// A made-up handle that belongs to no real window. The tests only check that the same value
// arrives in the recorded request.
HWND const kOwner = reinterpret_cast<HWND>(0x1234);

// --- File and folder dialogs -------------------------------------------------------------------

TEST(FileDialogs, AskThroughThePromptAndReturnThePaddedBuffer) {
  // The length argument keeps the NULs that separate the filter's parts; built from the literal
  // alone, the string would end at the first one.
  const std::wstring filter(L"WAV Files(*.wav)\0*.wav\0ALL Files(*.*)\0*.*\0", 40);
  ScriptedPrompts prompts;
  prompts.Expect(PromptKind::OpenFile, {IDOK, L"C:\\音\\a.wav"}).Expect(PromptKind::SaveFile, {IDOK, L"C:\\list"});

  const std::wstring opened = Module2::ShowOpenFileDialog(kOwner, filter, L"C:\\start");
  EXPECT_EQ(opened.size(), 250u);
  EXPECT_EQ(Cut(opened), L"C:\\音\\a.wav");
  // Everything behind the text must be NUL padding, so a search for another character from there
  // on finds nothing.
  EXPECT_EQ(opened.find_first_not_of(L'\0', Cut(opened).size()), std::wstring::npos);

  const std::wstring saved = Module2::ShowSaveFileDialog(kOwner, filter, L"C:\\start");
  EXPECT_EQ(saved.size(), 250u);
  EXPECT_EQ(Cut(saved), L"C:\\list");  // no extension added

  // ASSERT rather than EXPECT, because the two index accesses below would run past the end if a
  // prompt had not been recorded.
  ASSERT_EQ(prompts.Seen().size(), 2u);
  const ui::PromptRequest& open = prompts.Seen()[0];
  EXPECT_EQ(open.owner, kOwner);
  EXPECT_EQ(open.title, L"ファイルを開く");
  EXPECT_EQ(open.filter, filter);
  EXPECT_EQ(open.initialDir, L"C:\\start");
  EXPECT_EQ(open.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
  EXPECT_EQ(open.bufferChars, 250u);
  const ui::PromptRequest& save = prompts.Seen()[1];
  EXPECT_EQ(save.title, L"ファイルを保存");
  // Unlike the open request, this one lacks OFN_FILEMUSTEXIST: a file to be saved need not exist
  // yet, though its folder must.
  EXPECT_EQ(save.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
  EXPECT_EQ(save.bufferChars, 250u);
}

TEST(FileDialogs, CancelAndPathsThatDoNotFitGiveNothing) {
  // With the NUL this fills the 250-character buffer exactly: 3 + 246 + 1 = 250. The variant with
  // an added "q" has 250 characters before its NUL, one too many.
  const std::wstring longest = L"C:\\" + std::wstring(246, L'p');  // 249 characters and its NUL
  ScriptedPrompts prompts;
  prompts.Expect(PromptKind::OpenFile, {IDCANCEL, L""})
      .Expect(PromptKind::SaveFile, {IDCANCEL, L""})
      .Expect(PromptKind::OpenFile, {IDOK, longest + L"q"})
      .Expect(PromptKind::OpenFile, {IDOK, longest});
  // The comparison is with the bare result, not with Cut(), so cancelling must give a string of
  // length zero and not a padded buffer of NULs.
  EXPECT_EQ(Module2::ShowOpenFileDialog(kOwner, L"", L""), L"");
  EXPECT_EQ(Module2::ShowSaveFileDialog(kOwner, L"", L""), L"");
  // The third answer is an accepted path that is one character too long. It gives the same empty
  // result as a cancel, not a shortened path.
  EXPECT_EQ(Module2::ShowOpenFileDialog(kOwner, L"", L""), L"");
  EXPECT_EQ(Cut(Module2::ShowOpenFileDialog(kOwner, L"", L"")), longest);
}

TEST(BrowseForFolder, ReturnsTheChosenFolderInA256CharacterBuffer) {
  // 293 characters, more than both the usual 256-character result and MAX_PATH (260). The result
  // has to grow beyond 256 to return it whole with a closing NUL, which Cut() needs.
  const std::wstring deep = L"C:\\" + std::wstring(290, L'f');
  ScriptedPrompts prompts;
  prompts.Expect(PromptKind::Folder, {IDOK, L"C:\\解凍先"})
      .Expect(PromptKind::Folder, {IDOK, L""})  // a virtual folder without a path
      .Expect(PromptKind::Folder, {IDCANCEL, L""})
      .Expect(PromptKind::Folder, {IDOK, deep});

  const std::wstring chosen = Module2::BrowseForFolder(kOwner);
  EXPECT_EQ(chosen.size(), 256u);
  EXPECT_EQ(Cut(chosen), L"C:\\解凍先");
  const std::wstring virtualFolder = Module2::BrowseForFolder(kOwner);
  // A confirmed choice without a path gives 256 NULs, while the cancel below gives an empty
  // string. Callers can tell the two apart by size, but after Cut() both are empty.
  EXPECT_EQ(virtualFolder, std::wstring(256, L'\0'));
  EXPECT_EQ(Module2::BrowseForFolder(kOwner), L"");
  EXPECT_EQ(Cut(Module2::BrowseForFolder(kOwner)), deep);  // never cut to a different folder

  const ui::PromptRequest& request = prompts.Seen()[0];
  EXPECT_EQ(request.owner, kOwner);
  EXPECT_EQ(request.text, L"フォルダの選択");
  EXPECT_EQ(request.flags, static_cast<DWORD>(BIF_RETURNONLYFSDIRS));
  // A lower bound, not an exact size: the shell may write a path of up to MAX_PATH characters,
  // more than the 256 of the usual result.
  EXPECT_GE(request.bufferChars, static_cast<size_t>(MAX_PATH));
}

// --- Special folders and free space --------------------------------------------------------------

TEST(GetSpecialFolder, KnownFoldersOfThePrefix) {
  for (const int csidl :
       {CSIDL_DESKTOP, CSIDL_PERSONAL, CSIDL_SENDTO, CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES}) {
    const std::wstring folder = Module8::GetSpecialFolder(csidl);
    EXPECT_TRUE(testing_support::FolderExists(folder)) << "CSIDL " << csidl << ": " << testing::PrintToString(folder);
    // Unlike the dialog results, the folder comes back without padding, and it has no trailing
    // backslash, so a caller has to add the separator before a file name.
    EXPECT_EQ(folder.find(L'\0'), std::wstring::npos);
    EXPECT_FALSE(folder.ends_with(L'\\'));
  }
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The numeric IDs equal CSIDL_WINDOWS and, below, CSIDL_SYSTEM. The expected paths come from
  // separate Windows calls, whose spelling may differ in case, hence SameText.
  EXPECT_TRUE(SameText(Module8::GetSpecialFolder(0x24), windows));
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_TRUE(SameText(Module8::GetSpecialFolder(0x25), system));
}

TEST(GetSpecialFolder, UnknownOrVirtualFoldersGiveNothing) {
  EXPECT_EQ(Module8::GetSpecialFolder(CSIDL_DRIVES), L"");  // no file-system path
  EXPECT_EQ(Module8::GetSpecialFolder(0x7E), L"");          // no such folder
  EXPECT_EQ(Module8::GetSpecialFolder(-1), L"");
}

TEST(GetDriveFreeSpace, BytesOfTheDriveThatHoldsThePath) {
  testing_support::TempDir temp;
  const double free = Module1::GetDriveFreeSpace(temp.Path());
  // Space on the drive can change between two calls, so the results below are compared within 1e9
  // bytes and not for equality. The shortened paths are the drive root with its backslash, such as
  // "C:\", and the bare "C:".
  EXPECT_GT(free, 0.0);
  // The same drive however the path is written (other programs may write meanwhile).
  EXPECT_NEAR(Module1::GetDriveFreeSpace(temp.Path().substr(0, 3)), free, 1e9);
  EXPECT_NEAR(Module1::GetDriveFreeSpace(temp.Path().substr(0, 2)), free, 1e9);
}

TEST(GetDriveFreeSpace, FailuresGoToTheCaller) {
  // Bit 0 stands for A:, bit 1 for B: and so on. The loop goes down from Z: (bit 25) to D: (bit 3)
  // and takes the first letter whose bit is clear; with bit 25 clear, 'A' + 25 gives Z. If all
  // those letters are in use, the assertion ends the test.
  const DWORD drives = GetLogicalDrives();
  wchar_t missing = 0;
  for (int i = 25; i >= 3 && !missing; --i) {
    if (!(drives & (1u << i))) missing = static_cast<wchar_t>(L'A' + i);
  }
  ASSERT_NE(missing, 0);
  // An unused drive, followed by texts that name no drive at all: a relative path, an empty one, a
  // rooted one without a letter, and two bare backslashes. None of them may quietly fall back to
  // the current drive.
  const std::vector<std::wstring> paths = {std::wstring(1, missing) + L":\\", L"relative\\folder", L"", L"\\folder",
                                           L"\\\\"};
  for (const std::wstring& path : paths) {
    EXPECT_THROW(Module1::GetDriveFreeSpace(path), tallowick::Failure) << testing::PrintToString(path);
  }
}

// --- Registry values on the prefix's real registry --------------------------------------------------

class RegistryTest : public testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"Software\\TallowickTest";
  // Clears what an interrupted earlier run may have left. The result is ignored because the key is
  // normally absent here.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    // A key that survives the deletion, for instance because of a lack of access, would leak
    // values into later tests, so it is reported here.
    EXPECT_FALSE(KeyExists(kKey));
  }

  // Any failure to open counts as absent, including denied access. The handle is closed at once,
  // so the check itself keeps nothing open.
  static bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // Asks for the type alone by passing no data buffer. RRF_NOEXPAND keeps an expandable string
  // from being reported as plain REG_SZ. A failed query also gives REG_NONE, so that result does
  // not prove the value exists.
  static DWORD StoredType(const std::wstring& path, const std::wstring& name) {
    DWORD type = REG_NONE;
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                     nullptr) != ERROR_SUCCESS) {
      return REG_NONE;
    }
    return type;
  }
  // Stores the bytes as given, creating the key if needed. The size is in bytes and includes a
  // closing NUL only if the caller counts it, which lets a test store unterminated text. A failed
  // ASSERT leaves this helper but not the calling test.
  static void StoreRaw(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name.c_str(), type, data, bytes), ERROR_SUCCESS);
  }
};

TEST_F(RegistryTest, MissingKeyOrValueGivesTheDefaultUnchanged) {
  const std::vector<Module10::RegValue> defaults = {std::monostate{}, std::wstring(L"既定"), int32_t{-7}};
  // Creates the parent key with an unrelated value ("x" and its NUL are 4 bytes), so the loop
  // covers both a missing key and an existing key without the value.
  StoreRaw(L"other", REG_SZ, L"x", 4);
  for (const std::wstring& subKey : {std::wstring(kKey) + L"\\Missing", std::wstring(kKey)}) {
    for (const int type : {Module10::kRegString, Module10::kRegDword}) {
      for (const Module10::RegValue& fallback : defaults) {
        // The default comes back in its own type: a text default stays text even when a DWORD is
        // requested.
        EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, subKey, L"ShowResult", type, fallback), fallback);
      }
    }
  }
  EXPECT_FALSE(KeyExists(std::wstring(kKey) + L"\\Missing"));  // reading creates nothing
}

TEST_F(RegistryTest, WrittenValuesReadBackWithTheirTypes) {
  // Neither level exists yet, so the first write has to create both.
  const std::wstring subKey = std::wstring(kKey) + L"\\Deep\\Er";
  struct Row {
    std::wstring name;
    int type;
    Module10::RegValue value;
    DWORD storedType;
    Module10::RegValue expected;
  };
  // The requested type decides how a value is stored, not the type of the value passed in: 42
  // written as a string becomes "42", and "123" written as a DWORD becomes 123.
  const std::vector<Row> rows = {
      {L"Text", Module10::kRegString, std::wstring(L"C:\\フォルダ\\a b"), REG_SZ, std::wstring(L"C:\\フォルダ\\a b")},
      {L"Empty", Module10::kRegString, std::wstring(), REG_SZ, std::wstring()},
      {L"NumberAsText", Module10::kRegString, int32_t{42}, REG_SZ, std::wstring(L"42")},
      {L"ShowResult", Module10::kRegDword, int32_t{0}, REG_DWORD, int32_t{0}},
      {L"Minus", Module10::kRegDword, int32_t{-1}, REG_DWORD, int32_t{-1}},
      {L"TextAsNumber", Module10::kRegDword, std::wstring(L"123"), REG_DWORD, int32_t{123}},
      {L"", Module10::kRegString, std::wstring(L"open"), REG_SZ, std::wstring(L"open")},  // the default value
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    EXPECT_TRUE(Module10::RegWriteValue(HKEY_CURRENT_USER, subKey, row.name, row.type, row.value));
    EXPECT_EQ(StoredType(subKey, row.name), row.storedType);
    // No row expects std::monostate, so a read that fell back to its default cannot pass for a
    // success.
    EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, subKey, row.name, row.type, std::monostate{}), row.expected);
  }
  wchar_t defaultValue[16] = {};
  // RegQueryValueW counts in bytes, not characters, and reads the unnamed value of the key, the
  // one that the row with the empty name wrote.
  LONG size = sizeof(defaultValue);
  ASSERT_EQ(RegQueryValueW(HKEY_CURRENT_USER, subKey.c_str(), defaultValue, &size), ERROR_SUCCESS);
  EXPECT_STREQ(defaultValue, L"open");
}

TEST_F(RegistryTest, OtherTypesCreateTheKeyButStoreNothing) {
  for (const int type : {0, 2, 3, 7}) {
    EXPECT_FALSE(Module10::RegWriteValue(HKEY_CURRENT_USER, kKey, L"Blob", type, int32_t{1}));
  }
  // The rejected writes still leave the key behind, so a false result does not mean that the
  // registry is unchanged.
  ASSERT_TRUE(KeyExists(kKey));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Starts at a value the test does not expect, so a failed query cannot look like an empty key.
  DWORD values = 99;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  EXPECT_EQ(values, 0u);
}

TEST_F(RegistryTest, ReadsValuesStoredByOthers) {
  const DWORD number = 90;
  StoreRaw(L"Version", REG_DWORD, &number, sizeof(number));
  EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kKey, L"Version", Module10::kRegDword, int32_t{0}),
            Module10::RegValue(int32_t{90}));

  // 255 characters fit the read buffer with their NUL; 256 do not and give the default.
  const std::wstring fits(255, L'a');
  const std::wstring tooLong(256, L'b');
  // Sizes in bytes with the NUL: 256 * 2 = 512 here and 257 * 2 = 514 for the longer text.
  StoreRaw(L"Fits", REG_SZ, fits.c_str(), static_cast<DWORD>((fits.size() + 1) * sizeof(wchar_t)));
  StoreRaw(L"TooLong", REG_SZ, tooLong.c_str(), static_cast<DWORD>((tooLong.size() + 1) * sizeof(wchar_t)));
  const Module10::RegValue fallback = std::wstring(L"default");
  EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kKey, L"Fits", Module10::kRegString, fallback),
            Module10::RegValue(fits));
  EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kKey, L"TooLong", Module10::kRegString, fallback), fallback);

  // A text that fills the whole buffer without a closing NUL: the default or a cut text, no failure.
  StoreRaw(L"Unclosed", REG_SZ, tooLong.c_str(), static_cast<DWORD>(tooLong.size() * sizeof(wchar_t)));
  const Module10::RegValue unclosed =
      Module10::RegReadValue(HKEY_CURRENT_USER, kKey, L"Unclosed", Module10::kRegString, fallback);
  // std::get would throw on another alternative, so the type is settled first.
  ASSERT_TRUE(std::holds_alternative<std::wstring>(unclosed));
  const std::wstring& text = std::get<std::wstring>(unclosed);
  EXPECT_TRUE(unclosed == fallback || (!text.empty() && tooLong.starts_with(text))) << testing::PrintToString(text);
}

TEST_F(RegistryTest, UnusableKeyPathGivesFalse) {
  // Registry key names are limited to 255 characters, so a component of 300 can be neither created
  // nor opened. The write reports this by its result and the read by returning the default.
  const std::wstring tooLongName = std::wstring(kKey) + L"\\" + std::wstring(300, L'k');
  EXPECT_FALSE(Module10::RegWriteValue(HKEY_CURRENT_USER, tooLongName, L"v", Module10::kRegDword, int32_t{1}));
  EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, tooLongName, L"v", Module10::kRegDword, int32_t{5}),
            Module10::RegValue(int32_t{5}));
}

// --- Operating-system name --------------------------------------------------------------------------

TEST(GetOSVersionName, Table) {
  // The rows include neighbours of the known versions: 5.1 has a name but 5.2 has none, and 6.1
  // has one only on platform 2. On platform 1 the version makes no difference in the rows tested.
  // Unknown combinations give an empty name.
  struct Row {
    unsigned platform, major, minor;
    const wchar_t* name;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {1, 4, 10, L"Windows9x"},  {1, 0, 0, L"Windows9x"},     {2, 4, 0, L"WindowsNT"},   {2, 5, 0, L"Windows2000"},
      {2, 5, 1, L"WindowsXP"},   {2, 5, 2, L""},              {2, 6, 0, L"WindowsVista"}, {2, 6, 1, L"Windows7"},
      {2, 6, 2, L""},            {2, 6, 3, L""},              {2, 10, 0, L""},           {2, 3, 51, L""},
      {0, 6, 1, L""},            {3, 6, 1, L""},
  };
  // clang-format on
  for (const Row& row : rows) {
    EXPECT_EQ(Module12::OSVersionName(row.platform, row.major, row.minor), row.name)
        << row.platform << " " << row.major << "." << row.minor;
  }
}

// Passes only where the system reports platform 2, version 6.1, as in the table above.
TEST(GetOSVersionName, FreshPrefixIsWindows7) { EXPECT_EQ(Module12::GetOSVersionName(), L"Windows7"); }

}  // namespace
