// Corvane.dll through its two exports, as a caller binds it, given hostile arguments: null pointers,
// paths too long or unreadable in the code page, places that cannot hold a shortcut, and files that
// are no shortcut. Each call must give a documented status, and nothing may change beside the named
// path: a sentinel in the shortcut's folder and one in a folder beside it must survive.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/handles.h"
#include "common/text.h"
#include "shelllink/corvane.h"
#include "suite_table.h"
#include "support/test_support.h"

namespace {

using corvane::ShellLinkInfo;
using corvane::ShellLinkStatus;

// 0, a failed step 2 to 5 alone, or a sum of the property bits.
bool Documented(ShellLinkStatus status) {
  constexpr ShellLinkStatus kBits = corvane::kPathBit | corvane::kArgumentsBit | corvane::kWorkingDirectoryBit |
                                    corvane::kIconLocationBit | corvane::kHotkeyBit | corvane::kShowCmdBit;
  return status == 0 || (status >= 2 && status <= 5) || (status > 0 && (status & ~kBits) == 0);
}

void Put(char (&field)[corvane::kTextBytes], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

ShellLinkInfo Record(const std::string& target) {
  ShellLinkInfo info{};
  Put(info.Path, target);
  Put(info.Arguments, "/DDMODE");
  Put(info.IconLocation, "C:\\windows\\system32\\shell32.dll");
  info.ShowCmd = SW_SHOWNORMAL;
  return info;
}

ShellLinkInfo Pattern() {
  ShellLinkInfo info;
  std::memset(&info, 0x5A, sizeof info);
  return info;
}

// A read may fill a field, but only with a text that ends within it; the reserved bytes stay.
bool ReadRecordInRange(const ShellLinkInfo& info, ShellLinkStatus status) {
  const ShellLinkInfo pattern = Pattern();
  if (status >= 2 && status <= 5) return std::memcmp(&info, &pattern, sizeof info) == 0;  // ended early
  for (const auto* field : {&info.Path, &info.Arguments, &info.WorkingDirectory, &info.IconLocation}) {
    const bool untouched = std::memcmp(*field, pattern.Path, sizeof *field) == 0;
    if (!untouched && strnlen(*field, sizeof *field) >= sizeof *field) return false;
  }
  return info.Reserved == pattern.Reserved;
}

class CorvaneHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_.Attach(LoadLibraryW((testing_support::ProgramFolder() + L"Corvane.dll").c_str()));
    ASSERT_TRUE(dll_) << "Corvane.dll is not beside the test program";
    set_ = reinterpret_cast<corvane::SetShellLinkStatusProc>(
        reinterpret_cast<void*>(GetProcAddress(dll_.Get(), "SetShellLinkStatus")));
    get_ = reinterpret_cast<corvane::GetShellLinkStatusProc>(
        reinterpret_cast<void*>(GetProcAddress(dll_.Get(), "GetShellLinkStatus")));
    ASSERT_TRUE(set_ && get_);
    ASSERT_TRUE(CreateDirectoryW(Work().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root_ / L"beside").c_str(), nullptr));
    testing_support::WriteFileBytes(Work() + L"sentinel.txt", "stays");
    testing_support::WriteFileBytes(root_ / L"beside\\sentinel.txt", "stays too");
  }

  std::wstring Work() const { return root_ / L"work\\"; }
  std::string WorkAnsi(std::wstring_view name) const { return text::ToAnsi(Work() + std::wstring(name)); }
  // A path of exactly `chars` characters in the work folder, through as many folders as the name
  // limit needs; the folders are made, the shortcut is not.
  std::string PathOfLength(size_t chars) const {
    std::wstring path = Work();
    while (chars > path.size() + 200 + 4) {
      path += std::wstring(200, L'd');
      CreateDirectoryW(path.c_str(), nullptr);
      path += L'\\';
    }
    path += std::wstring(chars - path.size() - 4, L'n') + L".lnk";
    return text::ToAnsi(path);
  }
  // A shortcut Corvane wrote itself.
  std::string RealLink(std::wstring_view name) const {
    const std::string path = WorkAnsi(name);
    const ShellLinkInfo info = Record(text::ToAnsi(Work() + L"sentinel.txt"));
    EXPECT_EQ(set_(path.c_str(), &info), corvane::kLinkOk);
    return path;
  }

  testing_support::TempDir root_;
  win::Module dll_;
  corvane::SetShellLinkStatusProc set_ = nullptr;
  corvane::GetShellLinkStatusProc get_ = nullptr;
};

struct Row {
  Row(std::string what, std::function<ShellLinkStatus()> call, std::vector<ShellLinkStatus> expected,
      std::optional<std::string> written = std::nullopt, const ShellLinkInfo* readInto = nullptr)
      : what(std::move(what)), call(std::move(call)), expected(std::move(expected)), written(std::move(written)),
        readInto(readInto) {}
  std::string what;
  std::function<ShellLinkStatus()> call;
  std::vector<ShellLinkStatus> expected;  // empty: any documented status
  std::optional<std::string> written;     // the one path that may change, when the call succeeds
  const ShellLinkInfo* readInto = nullptr;  // the record a read filled, to check its fields
};

// One call: the status, and the tree of the root before and after.
void RunRow(const Row& row, const std::wstring& root) {
  const std::map<std::wstring, std::string> before = testing_support::TreeContents(root);
  const ShellLinkStatus status = row.call();
  std::map<std::wstring, std::string> after = testing_support::TreeContents(root);

  hostile::CaseResult result;
  const bool expected = row.expected.empty() ? Documented(status)
                                             : std::find(row.expected.begin(), row.expected.end(), status) !=
                                                   row.expected.end();
  result.commandDiffered = !expected || (row.readInto && !ReadRecordInRange(*row.readInto, status));
  if (row.written && (status == 0 || status > 5)) {
    // The named shortcut may appear or change; nothing else.
    const std::wstring named = text::FromAnsi(*row.written).substr(root.size());
    after.erase(named);
    std::map<std::wstring, std::string> without = before;
    without.erase(named);
    result.lost = after != without;
  } else {
    result.lost = after != before;
  }
  EXPECT_TRUE(expected) << row.what << ": status " << status;
  hostile::Count("Corvane", row.what, result);
}

TEST_F(CorvaneHostile, HostileArgumentsGiveDocumentedStatusesAndTouchOnlyTheNamedPath) {
  using namespace corvane;
  const std::string target = text::ToAnsi(Work() + L"sentinel.txt");
  const ShellLinkInfo record = Record(target);
  const std::string named = WorkAnsi(L"a.lnk");

  // Texts filled to the brim without their NUL, numbers no caller would give.
  ShellLinkInfo brim = Pattern();
  ShellLinkInfo missingTarget = Record(text::ToAnsi(root_ / L"nowhere\\gone.exe"));
  ShellLinkInfo unreadableTarget = Record("C:\\\x81\x20\xFF\x80.exe");

  const std::string readOnly = RealLink(L"read-only.lnk");
  SetFileAttributesW(text::FromAnsi(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string real = RealLink(L"real.lnk");
  const std::string realBytes = testing_support::ReadFileBytes(text::FromAnsi(real));
  testing_support::WriteFileBytes(Work() + L"garbage.lnk", std::string("\x4C\0\0\0garbage \xFF\xFE\x81", 15));
  testing_support::WriteFileBytes(Work() + L"empty.lnk", "");

  // A folder link that leads to itself, where the platform makes one.
  const std::wstring loop = Work() + L"loop";
  const bool loopMade = CreateSymbolicLinkW(loop.c_str(), loop.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;

  std::vector<ShellLinkInfo> reads(64, Pattern());
  size_t nextRead = 0;
  const auto read = [&](std::string what, std::function<ShellLinkStatus(ShellLinkInfo*)> call,
                        std::vector<ShellLinkStatus> expected) {
    ShellLinkInfo* into = &reads.at(nextRead++);
    return Row{std::move(what), [call, into] { return call(into); }, std::move(expected), std::nullopt, into};
  };
  const auto get = [this](std::string path, DWORD flags = 0) {
    return [this, path, flags](ShellLinkInfo* into) { return get_(path.c_str(), into, flags); };
  };
  const std::string longest = PathOfLength(259), tooLong = PathOfLength(260), farther = PathOfLength(300);
  const std::string huge = WorkAnsi(std::wstring(32000, L'x'));
  const std::string unreadable = WorkAnsi(L"") + "bad\x81\x20name\x81.lnk";

  std::vector<Row> rows = {
      {"set: null shortcut path", [&] { return set_(nullptr, &record); }, {kLinkConvertFailed}},
      {"set: null record", [&] { return set_(named.c_str(), nullptr); }, {kLinkFileFailed}},
      {"set: empty shortcut path", [&] { return set_("", &record); }, {kLinkFileFailed}},
      {"set: path of 259 characters", [&] { return set_(longest.c_str(), &record); }, {kLinkOk}, longest},
      {"set: path of 260 characters", [&] { return set_(tooLong.c_str(), &record); }, {kLinkConvertFailed}},
      {"set: path of 300 characters", [&] { return set_(farther.c_str(), &record); }, {kLinkConvertFailed}},
      {"set: path of 32,000 characters", [&] { return set_(huge.c_str(), &record); }, {kLinkConvertFailed}},
      {"set: path bytes not in the code page", [&] { return set_(unreadable.c_str(), &record); }, {},
       unreadable},
      {"set: target that does not exist", [&] { return set_(named.c_str(), &missingTarget); }, {kLinkOk}, named},
      {"set: target not in the code page", [&] { return set_(named.c_str(), &unreadableTarget); }, {}, named},
      {"set: texts without their NUL", [&] { return set_(named.c_str(), &brim); }, {}, named},
      {"set: folder that does not exist",
       [&] { return set_(WorkAnsi(L"no such folder\\a.lnk").c_str(), &record); },
       {kLinkFileFailed}},
      // Saving replaces an existing file where the platform lets it (Wine as root does).
      {"set: read-only shortcut", [&] { return set_(readOnly.c_str(), &record); }, {kLinkOk, kLinkFileFailed},
       readOnly},
      {"set: path of a folder", [&] { return set_(WorkAnsi(L"").c_str(), &record); }, {kLinkFileFailed}},
      read("get: null shortcut path", [&](ShellLinkInfo* into) { return get_(nullptr, into, 0); },
           {kLinkConvertFailed}),
      {"get: null record", [&] { return get_(real.c_str(), nullptr, 0); }, {kLinkFileFailed}},
      read("get: empty shortcut path", get(""), {kLinkFileFailed}),
      read("get: path of 260 characters", get(tooLong), {kLinkConvertFailed}),
      read("get: path of 32,000 characters", get(huge), {kLinkConvertFailed}),
      // The set row above saved it where the platform allowed, under the name the code page reads.
      read("get: path bytes not in the code page", get(unreadable), {kLinkOk, kLinkFileFailed}),
      read("get: no file there", get(WorkAnsi(L"none.lnk")), {kLinkFileFailed}),
      read("get: garbage bytes", get(WorkAnsi(L"garbage.lnk")), {kLinkFileFailed}),
      read("get: 0-byte file", get(WorkAnsi(L"empty.lnk")), {kLinkFileFailed}),
      read("get: path of a folder", get(WorkAnsi(L"")), {kLinkFileFailed}),
      read("get: read-only shortcut", get(readOnly), {kLinkOk}),
      read("get: every path flag", get(real, 0xFFFFFFFF), {}),
  };
  if (loopMade) {
    rows.push_back({"set: through a folder link that loops",
                    [&] { return set_(WorkAnsi(L"loop\\loop\\a.lnk").c_str(), &record); },
                    {kLinkFileFailed}});
    rows.push_back(read("get: through a folder link that loops", get(WorkAnsi(L"loop\\loop\\a.lnk")),
                        {kLinkFileFailed}));
  } else {
    std::printf("  Corvane: no folder link could be made here; the loop rows are left out\n");
  }
  // A shortcut of Corvane's own cut short at places inside its header, its item list and its texts.
  for (const size_t length : {size_t{1}, size_t{20}, size_t{75}, size_t{76}, size_t{77}, size_t{90},
                              realBytes.size() / 2, realBytes.size() - 1}) {
    const std::wstring cut = Work() + L"cut" + std::to_wstring(length) + L".lnk";
    testing_support::WriteFileBytes(cut, realBytes.substr(0, std::min(length, realBytes.size())));
    rows.push_back(read("get: own shortcut cut to " + std::to_string(length) + " of " +
                            std::to_string(realBytes.size()) + " bytes",
                        get(text::ToAnsi(cut)), {}));
  }

  for (const Row& row : rows) {
    RunRow(row, root_.Path());
    // A row that wrote the named shortcut leaves it for the next row to replace: start each afresh.
    DeleteFileW(text::FromAnsi(named).c_str());
  }
  EXPECT_EQ(testing_support::ReadFileBytes(Work() + L"sentinel.txt"), "stays");
  EXPECT_EQ(testing_support::ReadFileBytes(root_ / L"beside\\sentinel.txt"), "stays too");
  SetFileAttributesW(text::FromAnsi(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (loopMade) RemoveDirectoryW(loop.c_str());
}

}  // namespace
