// The steps of writing and reading over a shell-link object that refuses chosen properties.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>

#include "common/text.h"
#include "fake_shell_link.h"
#include "link_records.h"
#include "shelllink/shell_link.h"
#include "support/test_support.h"

namespace {

using namespace corvane;
using link_records::Text;

// Six bits cover the seven fields, because the icon's path and index share kIconLocationBit.
constexpr ShellLinkStatus kAllBits =
    kPathBit | kArgumentsBit | kWorkingDirectoryBit | kIconLocationBit | kHotkeyBit | kShowCmdBit;

class ShellLinkSteps : public ::testing::Test {
 protected:
  // The fake's globals outlive a test, so each one starts from default behaviour and empty
  // records.
  void SetUp() override {
    fake_link::behaviour = {};
    fake_link::seen = {};
  }
  void TearDown() override { EXPECT_EQ(fake_link::LiveObjects(), 0) << "the shell-link object was not released"; }

  std::string Ansi(std::wstring_view name) const { return text::ToAnsi(temp_ / name); }

  testing_support::TempDir temp_;
};

// A refused property must not stop the writer: it adds its bit, goes on with the rest and saves
// the file.
TEST_F(ShellLinkSteps, RefusedPropertiesAddTheirBitsAndTheFileIsStillSaved) {
  // The other texts stay empty and the numbers zero, which stands for "not given".
  ShellLinkInfo pathOnly{};
  link_records::Put(pathOnly.Path, Ansi(L"target.exe"));
  const ShellLinkInfo full = link_records::FullRecord(Ansi(L"target.exe"), Ansi(L""));

  struct Case {
    const char* what;
    ShellLinkStatus refused;
    ShellLinkStatus successBut;
    const ShellLinkInfo& info;
    ShellLinkStatus status;
  };
  // Refused bits add up: 8 for the path and 16 for the arguments make 24. With everything refused
  // but just the path given the status is still 8, so the writer does not even try to set the
  // fields that are empty. S_FALSE counts as success and adds no bit.
  const Case cases[] = {
      {"path refused, nothing else given", kPathBit, 0, pathOnly, 8},
      {"path and arguments refused", kPathBit | kArgumentsBit, 0, full, 24},
      {"everything refused, only the path given", kAllBits, 0, pathOnly, 8},
      {"everything refused", kAllBits, 0, full, kAllBits},
      {"every answer a success-but", 0, kAllBits, full, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_link::behaviour = {.refused = c.refused, .successBut = c.successBut};
    // Each case saves under a new name, so a file from an earlier case cannot satisfy the check
    // below.
    const std::wstring link = temp_ / (L"case" + std::to_wstring(++n) + L".lnk");
    EXPECT_EQ(WriteShellLink(text::ToAnsi(link).c_str(), c.info, fake_link::Create), c.status);
    EXPECT_TRUE(testing_support::FileExists(link));
  }
}

TEST_F(ShellLinkSteps, RefusedReadsLeaveTheirFieldsAndFillTheOthers) {
  const std::string link = Ansi(L"full.lnk");
  ASSERT_EQ(
      WriteShellLink(link.c_str(), link_records::FullRecord(Ansi(L"target.exe"), Ansi(L"")), CreateSystemShellLink), 0);
  ShellLinkInfo expected{};
  // The expected values are read back through the system's object and not taken from the written
  // record, because the system may report a field differently from what was set, the show command
  // for one.
  ASSERT_EQ(ReadShellLink(link.c_str(), expected, 0, CreateSystemShellLink), 0);

  struct FieldBytes {
    const char* name;
    size_t offset;
    size_t size;
    ShellLinkStatus bit;
  };
  // The icon index carries the icon path's bit, so a refused icon must leave both fields as they
  // were.
  const FieldBytes fields[] = {
      {"Path", offsetof(ShellLinkInfo, Path), kTextBytes, kPathBit},
      {"Arguments", offsetof(ShellLinkInfo, Arguments), kTextBytes, kArgumentsBit},
      {"WorkingDirectory", offsetof(ShellLinkInfo, WorkingDirectory), kTextBytes, kWorkingDirectoryBit},
      {"IconLocation", offsetof(ShellLinkInfo, IconLocation), kTextBytes, kIconLocationBit},
      {"IconIndex", offsetof(ShellLinkInfo, IconIndex), 4, kIconLocationBit},
      {"Hotkey", offsetof(ShellLinkInfo, Hotkey), 2, kHotkeyBit},
      {"ShowCmd", offsetof(ShellLinkInfo, ShowCmd), 4, kShowCmdBit},
  };
  struct Case {
    const char* what;
    ShellLinkStatus refused;
    ShellLinkStatus successBut;
    ShellLinkStatus status;
  };
  // The path's 8 and the show command's 512 make 520.
  const Case cases[] = {
      {"path refused", kPathBit, 0, 8},
      {"path and show command refused", kPathBit | kShowCmdBit, 0, 520},
      {"everything refused", kAllBits, 0, kAllBits},
      {"every answer a success-but", 0, kAllBits, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_link::behaviour = {.refused = c.refused, .successBut = c.successBut};
    const ShellLinkInfo pattern = link_records::PatternRecord();
    ShellLinkInfo read = pattern;
    EXPECT_EQ(ReadShellLink(link.c_str(), read, SLGP_RAWPATH, fake_link::Create), c.status);
    EXPECT_EQ(fake_link::seen.pathFlags, static_cast<DWORD>(SLGP_RAWPATH));
    for (const FieldBytes& field : fields) {
      // A refused field must still hold the 0x5A pattern, even though the fake scribbled "refused"
      // into the buffer it was given. The reader therefore cannot read straight into the record.
      const ShellLinkInfo& want = (c.refused & field.bit) ? pattern : expected;
      const auto bytes = [&](const ShellLinkInfo& info) { return reinterpret_cast<const char*>(&info) + field.offset; };
      // The whole width of a text is compared, including the bytes after its NUL. The record
      // started as pattern, so the reader has to overwrite the entire field and not just the text.
      EXPECT_EQ(std::memcmp(bytes(read), bytes(want), field.size), 0) << field.name;
    }
  }
}

// A field filled to its last byte has no NUL, so the writer must stop at kTextBytes by itself;
// reading on would append the letters of the following field.
TEST_F(ShellLinkSteps, TextsAreReadOnlyWithinTheirFields) {
  // Every byte filled, no NUL anywhere up to the hot key.
  ShellLinkInfo info{};
  std::memset(info.Path, 'P', kTextBytes);
  std::memset(info.Arguments, 'A', kTextBytes);
  std::memset(info.WorkingDirectory, 'W', kTextBytes);
  std::memset(info.IconLocation, 'I', kTextBytes);
  // Filled as well, so that a read running past IconLocation would pick up visible N's.
  std::memset(&info.IconIndex, 'N', sizeof info.IconIndex);
  // The status is not checked, since only the texts that reached the object matter here.
  WriteShellLink(Ansi(L"brim.lnk").c_str(), info, fake_link::Create);
  EXPECT_EQ(fake_link::seen.path, std::string(kTextBytes, 'P'));
  EXPECT_EQ(fake_link::seen.arguments, std::string(kTextBytes, 'A'));
  EXPECT_EQ(fake_link::seen.workingDirectory, std::string(kTextBytes, 'W'));
  EXPECT_EQ(fake_link::seen.iconLocation, std::string(kTextBytes, 'I'));
}

// Neither starting value is an expected result, so a thread that did not run its checks cannot
// pass.
struct ComCheck {
  ShellLinkStatus status = -1;
  HRESULT afterwards = E_UNEXPECTED;  // the thread taking the multithreaded model afterwards
};

// Runs a call on a thread of its own, optionally inside the caller's apartment, and tells how the
// thread's COM was left: free to take the other model again when every initialisation was ended.
template <typename Call>
ComCheck OnOwnThread(bool callerApartment, Call call) {
  ComCheck check;
  std::thread([&] {
    // With this apartment already open, the initialisation made inside the call is a nested one,
    // which must be ended once and must not close the caller's own.
    if (callerApartment) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    check.status = call();
    if (callerApartment) CoUninitialize();
    // An initialisation left open in a single-threaded apartment makes this answer
    // RPC_E_CHANGED_MODE, and one left open in the multithreaded model gives S_FALSE. Only a
    // thread with nothing left open gives S_OK.
    check.afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(check.afterwards)) CoUninitialize();
  }).join();
  // The thread was joined before this point, so check is complete and nothing captured by
  // reference is still in use.
  return check;
}

TEST_F(ShellLinkSteps, ComIsEndedAndTheObjectReleasedOnEveryPath) {
  const std::string saved = Ansi(L"saved.lnk");
  const std::string tooLong = Ansi(std::wstring(260, L'n'));
  const std::string absent = Ansi(L"absent.lnk");
  const ShellLinkInfo full = link_records::FullRecord(Ansi(L"target.exe"), Ansi(L""));

  struct Case {
    const char* what;
    bool write;
    const std::string& link;
    ShellLinkFactory create;
    bool persistFile;
    ShellLinkStatus status;
  };
  // The order of the rows matters: "write: saved" creates the file that "read: loaded" opens
  // later. The rows before them end at successive steps, from creating the object through querying
  // and converting to loading, so each early way out is taken.
  const Case cases[] = {
      {"write: object not created", true, saved, fake_link::CreateNone, true, kLinkCreateFailed},
      {"write: no IPersistFile", true, saved, fake_link::Create, false, kLinkQueryFailed},
      {"write: path not converted", true, tooLong, fake_link::Create, true, kLinkConvertFailed},
      {"write: saved", true, saved, fake_link::Create, true, 0},
      {"read: object not created", false, saved, fake_link::CreateNone, true, kLinkCreateFailed},
      {"read: no IPersistFile", false, saved, fake_link::Create, false, kLinkQueryFailed},
      {"read: path not converted", false, tooLong, fake_link::Create, true, kLinkConvertFailed},
      {"read: no file", false, absent, fake_link::Create, true, kLinkFileFailed},
      {"read: loaded", false, saved, fake_link::Create, true, 0},
  };
  // The whole table runs twice, first on a thread without COM and then inside an apartment that
  // the caller opened.
  for (const bool callerApartment : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (callerApartment ? ", caller's apartment" : ""));
      fake_link::behaviour = {.persistFile = c.persistFile};
      const ComCheck check = OnOwnThread(callerApartment, [&] {
        ShellLinkInfo read{};
        return c.write ? WriteShellLink(c.link.c_str(), full, c.create)
                       : ReadShellLink(c.link.c_str(), read, 0, c.create);
      });
      EXPECT_EQ(check.status, c.status);
      EXPECT_EQ(check.afterwards, S_OK);
      // Also checked after every test, but here a leak is reported with the case that caused it.
      EXPECT_EQ(fake_link::LiveObjects(), 0);
    }
  }
}

}  // namespace
