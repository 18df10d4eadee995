#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main_window/presence_probe.h"
#include "common/clock.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "form1_fixture.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

struct Key {
  const char* name;
  bool ProgramContext::*flag;
  const char* folderKey = nullptr;  // written right after the flag
  std::wstring ProgramContext::*folder = nullptr;
};

// clang-format off
const Key kKeys[] = {
    {"BASP21", &ProgramContext::IsBASP21},   {"UNLHA32", &ProgramContext::IsUnLha32}, {"UNZIP32", &ProgramContext::IsUnZip32},
    {"ZIP32J", &ProgramContext::IsZip32J},   {"ZIP32", &ProgramContext::IsZip32},     {"CAB32", &ProgramContext::IsCab32},
    {"UNGCA32", &ProgramContext::IsUnGCA32}, {"UNRAR32", &ProgramContext::IsUnRAR32}, {"7ZIP32", &ProgramContext::Is7Zip32},
    {"YZ1", &ProgramContext::IsYz1},         {"UNARJ32", &ProgramContext::IsUnARJ32}, {"TAR32", &ProgramContext::IsTAR32},
    {"BGA32", &ProgramContext::IsBGA32},     {"UNBEL32", &ProgramContext::IsUnBEL32}, {"UNIMP32", &ProgramContext::IsUnIMP32},
    {"KTY32", &ProgramContext::IsKTY32},     {"UNACEV2", &ProgramContext::IsUnACEV2}, {"UNACE32", &ProgramContext::IsUnACE32},
    {"YZ2DEC", &ProgramContext::IsYz2DEC, "YZ2DECPath", &ProgramContext::YZ2DECPath},
    {"YZ2ENC", &ProgramContext::IsYz2ENC, "YZ2ENCPath", &ProgramContext::YZ2ENCPath},
    {"RKEXE", &ProgramContext::IsRKEXE, "RKEXEPath", &ProgramContext::RKEXEPath},
    {"PAQAR32", &ProgramContext::IsPaqar32}, {"UNHKI32", &ProgramContext::IsUnHki32},
};
// clang-format on

using Names = std::set<std::string>;
using Texts = std::map<std::string, std::string>;  // key and value

// The files of the libraries the program loads, as the probe asks for them: a cache that says one is
// present stands only while the search finds it.
Names Libraries() {
  return {"UnLHA32.DLL", "UnZip32.DLL", "Zip32J.DLL",  "Zip32.DLL",   "Cab32.DLL",    "UnGCA32.DLL", "UnRAR32.DLL",
          "7-zip32.DLL", "yz1.DLL",     "unarj32j.DLL", "tar32.DLL",  "bga32.DLL",    "unbel32.DLL", "unimp32.DLL",
          "kty32.DLL",   "unacev2.DLL", "unace32.DLL",  "paqar32.DLL", "unhki32.DLL"};
}
Names With(Names names, const Names& more) {
  names.insert(more.begin(), more.end());
  return names;
}
Names Without(Names names, const std::string& name) {
  names.erase(name);
  return names;
}

Names All() {
  Names all;
  for (const Key& key : kKeys) all.insert(key.name);
  return all;
}
Names AllBut(const Names& left) {
  Names names = All();
  for (const std::string& name : left) names.erase(name);
  return names;
}

// The [DLLSTATUS] section as the probe writes it: every flag, each folder key after its flag.
// `changes` replaces a flag's text; an empty text leaves the key out.
std::string StatusSection(const Names& present, const Texts& folders, const Texts& changes = {}) {
  std::string text = "[DLLSTATUS]\r\n";
  for (const Key& key : kKeys) {
    const auto change = changes.find(key.name);
    const std::string value = change != changes.end() ? change->second : present.count(key.name) ? "True" : "False";
    if (!value.empty()) text += std::string(key.name) + "=" + value + "\r\n";
    if (key.folderKey) {
      const auto folder = folders.find(key.folderKey);
      text += std::string(key.folderKey) + "=" + (folder == folders.end() ? "" : folder->second) + "\r\n";
    }
  }
  return text;
}

// A cache as an earlier start left it (no format number when `version` is empty).
std::string Cache(const std::string& date, const std::string& version, const Names& present, const Texts& folders = {},
                  const Texts& changes = {}) {
  std::string text = "[WRITEDAY]\r\nVALUE=" + date + "\r\n";
  if (!version.empty()) text += "[VERSION]\r\nVALUE=" + version + "\r\n";
  return text + StatusSection(present, folders, changes);
}

// A cache the probe built from nothing today.
std::string Built(const Names& present, const Texts& folders = {}) {
  return StatusSection(present, folders) + "[WRITEDAY]\r\nVALUE=2024/03/01\r\n[VERSION]\r\nVALUE=128\r\n";
}

class ProbeTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    SYSTEMTIME today{};
    today.wYear = 2024;  // a leap year: February has 29 days
    today.wMonth = 3;
    today.wDay = 1;
    Clock::OverrideLocalNow(today);
    PresenceProbe::OverrideFileSearch([this](const std::wstring& name, std::wstring& folder) {
      looked_.push_back(name);
      const bool found = installed_.count(text::ToAnsi(name)) > 0;
      folder = found ? L"C:\\tools\\" : L"";
      return found;
    });
  }
  void TearDown() override {
    PresenceProbe::OverrideFileSearch(nullptr);
    Clock::OverrideLocalNow(std::nullopt);
    Form1Test::TearDown();
  }

  std::wstring StatusPath() const { return folder_ / L"DllStatus.ini"; }

  // The folders of a cache that names the two programs the program starts where they are.
  Texts Programs() const {
    WriteFileBytes(tools_ / L"rk.exe", "");
    WriteFileBytes(tools_ / L"yz2dec.exe", "");
    return {{"YZ2DECPath", text::ToAnsi(tools_.Path())}, {"RKEXEPath", text::ToAnsi(tools_.Path())}};
  }

  // What was looked for besides the libraries.
  std::vector<std::wstring> OthersLookedFor() const {
    std::vector<std::wstring> others;
    for (const std::wstring& name : looked_) {
      if (!Libraries().count(text::ToAnsi(name))) others.push_back(name);
    }
    return others;
  }

  testing_support::TempDir tools_;

  Names installed_ = Libraries();  // file names the search path holds, in C:\tools\ (names as the probe asks)
  std::vector<std::wstring> looked_;
};

TEST_F(ProbeTest, CacheAndSearchRules) {
  const std::string monthAgo = "2024/01/30";  // 31 days before today
  const Texts tools = {{"RKEXEPath", "C:\\tools\\"}};
  const Texts programFolder = {{"YZ2DECPath", text::ToAnsi(folder_.Path())}};
  const Texts programs = Programs();
  const std::string yz2dec = programs.at("YZ2DECPath");
  const struct {
    const char* what;
    std::optional<std::string> before;  // the status file, or none
    Names installed;
    bool yz2decInProgramFolder;
    Names present;
    Texts folders;                     // the folder variables afterwards
    std::optional<std::string> after;  // the status file, or none
    size_t searches;
    bool message;
    // clang-format off
  } cases[] = {
      {"first start", std::nullopt, {"UnLHA32.DLL", "rk.exe"}, false, {"UNLHA32", "RKEXE"}, tools,
       Built({"UNLHA32", "RKEXE"}, tools), 22, false},
      // Only the libraries are looked for, and the cache stands as it is.
      {"fresh cache, everything present", Cache("2024/02/20", "128", All(), programs), Libraries(), false, All(),
       programs, Cache("2024/02/20", "128", All(), programs), 19, false},
      {"cache exactly 30 days old", Cache("2024/01/31", "128", All(), programs), Libraries(), false, All(), programs,
       Cache("2024/01/31", "128", All(), programs), 19, false},
      {"cache dated in the future", Cache("2030/01/01", "128", All(), programs), Libraries(), false, All(), programs,
       Cache("2030/01/01", "128", All(), programs), 19, false},
      // One the search no longer finds (gone, or in the current folder only) is absent and recorded so.
      {"a cached library the search does not find", Cache("2024/02/20", "128", All(), programs),
       Without(Libraries(), "UnLHA32.DLL"), false, AllBut({"UNLHA32"}), programs,
       Cache("2024/03/01", "128", AllBut({"UNLHA32"}), programs), 19, false},
      {"cache 31 days old", Cache(monthAgo, "128", All()), {"UnLHA32.DLL"}, false, {"UNLHA32"}, {},
       Built({"UNLHA32"}), 22, false},
      {"older format", Cache("2024/02/20", "127", All()), {"UnLHA32.DLL"}, false, {"UNLHA32"}, {},
       Built({"UNLHA32"}), 22, false},
      {"no format number", Cache("2024/02/20", "", All()), {}, false, {}, {}, Built({}), 22, false},
      // Components absent from the cache are looked for again; a folder not found keeps its value.
      {"absent components",
       Cache("2024/02/20", "128", AllBut({"YZ2ENC", "RKEXE"}), {{"YZ2DECPath", yz2dec}, {"RKEXEPath", "D:\\old\\"}}),
       With(Libraries(), {"yz2enc.exe"}), false, AllBut({"RKEXE"}),
       {{"YZ2DECPath", yz2dec}, {"YZ2ENCPath", "C:\\tools\\"}, {"RKEXEPath", "D:\\old\\"}},
       "[WRITEDAY]\r\nVALUE=2024/03/01\r\n[VERSION]\r\nVALUE=128\r\n" +
           StatusSection(AllBut({"RKEXE"}),
                         {{"YZ2DECPath", yz2dec}, {"YZ2ENCPath", "C:\\tools\\"}, {"RKEXEPath", "D:\\old\\"}}),
       21, false},
      // A flag that does not read: the flags before it stay, nothing is probed, the file goes.
      {"cache without PAQAR32", Cache("2024/02/20", "128", All(), {}, {{"PAQAR32", ""}}), {"paqar32.DLL"}, false,
       AllBut({"PAQAR32", "UNHKI32"}), {}, std::nullopt, 0, true},
      {"flag that is no truth value", Cache("2024/02/20", "128", All(), {}, {{"BASP21", "Yes"}}), {}, false, {}, {},
       std::nullopt, 0, true},
      {"date that does not read", Cache("2024/02/30", "128", All()), {}, false, {}, {}, std::nullopt, 0, true},
      // yz2dec.exe counts only in the program folder.
      {"yz2dec.exe on the search path", std::nullopt, {"yz2dec.exe"}, false, {}, {}, Built({}), 22, false},
      {"yz2dec.exe in the program folder", std::nullopt, {}, true, {"YZ2DEC"}, programFolder,
       Built({"YZ2DEC"}, programFolder), 22, false},
  };
  // clang-format on

  Form1& f = form1();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(StatusPath().c_str());
    DeleteFileW((folder_ / L"yz2dec.exe").c_str());
    if (c.before) WriteFileBytes(StatusPath(), *c.before);
    if (c.yz2decInProgramFolder) WriteFileBytes(folder_ / L"yz2dec.exe", "");
    f.YZ2DECPath = f.YZ2ENCPath = f.RKEXEPath = L"";
    if (c.before && c.before->find("D:\\old\\") != std::string::npos) f.RKEXEPath = L"D:\\old\\";
    for (const Key& key : kKeys) f.context.*key.flag = true;  // the probe starts from nothing
    installed_ = c.installed;
    looked_.clear();
    const size_t promptsBefore = prompts_.Seen().size();
    if (c.message) prompts_.ExpectMessage();

    f.LoadArchiverDLLStatus();

    for (const Key& key : kKeys) EXPECT_EQ(f.context.*key.flag, c.present.count(key.name) > 0) << key.name;
    EXPECT_FALSE(f.IsYz2);
    for (const Key& key : kKeys) {
      if (!key.folderKey) continue;
      const auto folder = c.folders.find(key.folderKey);
      EXPECT_EQ(f.context.*key.folder, text::FromAnsi(folder == c.folders.end() ? "" : folder->second))
          << key.folderKey;
    }
    if (c.after) {
      EXPECT_EQ(ReadFileBytes(StatusPath()), *c.after);
    } else {
      EXPECT_FALSE(FileExists(StatusPath()));
    }
    EXPECT_EQ(looked_.size(), c.searches);
    for (const std::wstring& name : looked_) EXPECT_NE(name, L"yz2dec.exe");
    ASSERT_EQ(prompts_.Seen().size(), promptsBefore + (c.message ? 1 : 0));
    if (c.message) {
      const ui::PromptRequest& shown = prompts_.Seen().back();
      EXPECT_EQ(shown.title, L"Tallowick");
      EXPECT_EQ(shown.text, L"Tallowickの対応DLLが変化しました。\r\nTallowickを再起動して下さい。");
      EXPECT_EQ(shown.style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
  }
}

TEST_F(ProbeTest, AHiddenOrReadOnlyCacheIsReadLikeAnyOther) {
  const Texts folders = Programs();
  Form1& f = form1();
  for (const DWORD attributes : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM}) {
    SCOPED_TRACE(attributes);
    SetFileAttributesW(StatusPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteFileBytes(StatusPath(), Cache("2024/02/20", "128", All(), folders));
    ASSERT_TRUE(SetFileAttributesW(StatusPath().c_str(), attributes));
    for (const Key& key : kKeys) f.context.*key.flag = false;
    f.YZ2DECPath = f.RKEXEPath = L"";
    looked_.clear();

    f.LoadArchiverDLLStatus();  // a message would fail the test

    for (const Key& key : kKeys) EXPECT_TRUE(f.context.*key.flag) << key.name;
    EXPECT_EQ(f.YZ2DECPath, tools_.Path());
    EXPECT_EQ(f.RKEXEPath, tools_.Path());
    EXPECT_TRUE(OthersLookedFor().empty());
    EXPECT_TRUE(FileExists(StatusPath()));
  }
  SetFileAttributesW(StatusPath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A cached folder longer than the 255 bytes of a plain read is taken whole, never as a shorter folder.
TEST_F(ProbeTest, CachedFoldersAreReadWhole) {
  const std::wstring yz2decFolder = tools_ / (std::wstring(150, L'y') + L"\\" + std::wstring(150, L'y') + L"\\");
  const std::wstring rkFolder = tools_ / (std::wstring(130, L'r') + L"\\" + std::wstring(130, L'r') + L"\\");
  // Made in the form that takes paths beyond MAX_PATH.
  for (const std::wstring& program : {yz2decFolder + L"yz2dec.exe", rkFolder + L"rk.exe"}) {
    const std::wstring whole = L"\\\\?\\" + program;
    for (size_t slash = whole.find(L'\\', tools_.Path().size() + 4); slash != std::wstring::npos;
         slash = whole.find(L'\\', slash + 1)) {
      CreateDirectoryW(whole.substr(0, slash).c_str(), nullptr);
    }
    WriteFileBytes(whole, "");
  }
  const std::string yz2dec = text::ToAnsi(yz2decFolder), rk = text::ToAnsi(rkFolder);
  WriteFileBytes(StatusPath(), Cache("2024/02/20", "128", All(), {{"YZ2DECPath", yz2dec}, {"RKEXEPath", rk}}));
  form1().LoadArchiverDLLStatus();
  EXPECT_EQ(form1().YZ2DECPath, text::FromAnsi(yz2dec));
  EXPECT_EQ(form1().RKEXEPath, text::FromAnsi(rk));
  EXPECT_TRUE(OthersLookedFor().empty());
}

// A cached folder that is empty, relative or without its program is not used: the program is looked
// for again (yz2dec.exe in the program folder, rk.exe on the search path), never where the current
// folder would find it.
TEST_F(ProbeTest, ACachedToolFolderIsUsedOnlyInFullAndWithItsProgram) {
  testing_support::TempDir current;
  WriteFileBytes(current / L"rk.exe", "");
  WriteFileBytes(current / L"yz2dec.exe", "");
  CreateDirectoryW((current / L"tools").c_str(), nullptr);
  WriteFileBytes(current / L"tools\\rk.exe", "");
  WriteFileBytes(current / L"tools\\yz2dec.exe", "");
  testing_support::ScopedCurrentFolder inside(current.Path());
  const Texts programs = Programs();
  const struct {
    const char* folder;
    bool installed;  // rk.exe on the search path, in C:\tools\ (yz2dec.exe is never there)
  } cases[] = {
      {"", false}, {"tools\\", false}, {".\\", true}, {"C:tools\\", false}, {"C:\\nowhere\\", true},
  };
  Form1& f = form1();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    WriteFileBytes(StatusPath(),
                   Cache("2024/02/20", "128", All(), {{"YZ2DECPath", c.folder}, {"RKEXEPath", c.folder}}));
    f.YZ2DECPath = f.RKEXEPath = L"";
    installed_ = c.installed ? With(Libraries(), {"rk.exe"}) : Libraries();
    looked_.clear();
    f.LoadArchiverDLLStatus();
    EXPECT_EQ(OthersLookedFor(), std::vector<std::wstring>{L"rk.exe"});
    EXPECT_EQ(f.IsRKEXE, c.installed);
    EXPECT_EQ(f.RKEXEPath, c.installed ? L"C:\\tools\\" : text::FromAnsi(c.folder));
    EXPECT_FALSE(f.IsYz2DEC);
  }
  // Where the cache names them in full and they are there, nothing is looked for.
  WriteFileBytes(StatusPath(), Cache("2024/02/20", "128", All(), programs));
  installed_ = Libraries();
  looked_.clear();
  f.LoadArchiverDLLStatus();
  EXPECT_TRUE(OthersLookedFor().empty());
  EXPECT_TRUE(f.IsRKEXE && f.IsYz2DEC);
}

TEST_F(ProbeTest, TheSearchPathIsThePlatformsOwn) {
  PresenceProbe::OverrideFileSearch(nullptr);
  testing_support::TempDir tools;
  WriteFileBytes(tools / L"yz2enc.exe", "");
  WriteFileBytes(tools / L"yz2dec.exe", "");
  wchar_t path[32767] = {};
  GetEnvironmentVariableW(L"PATH", path, 32767);
  const std::wstring previous = path;
  SetEnvironmentVariableW(L"PATH", (tools.Path() + L";" + previous).c_str());

  form1().LoadArchiverDLLStatus();
  SetEnvironmentVariableW(L"PATH", previous.c_str());
  EXPECT_TRUE(form1().IsYz2ENC);
  EXPECT_EQ(form1().YZ2ENCPath, tools.Path());
  EXPECT_FALSE(form1().IsYz2DEC);  // only the program folder counts
  EXPECT_EQ(Module4::TrimAtNul(Module4::ReadIniString(L"DllStatus.ini", L"DLLSTATUS", L"YZ2ENCPath")), tools.Path());
}

}  // namespace
