// Corvane.dll as the program binds it: loaded from the program folder, called through GetProcAddress.
#include <gtest/gtest.h>

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstring>

#include "common/handles.h"
#include "common/text.h"
#include "link_records.h"
#include "shelllink/corvane.h"
#include "support/test_support.h"

namespace {

using corvane::GetShellLinkStatusProc;
using corvane::SetShellLinkStatusProc;
using corvane::ShellLinkInfo;
using corvane::ShellLinkStatus;
using link_records::Text;

// Passing through void* keeps the compiler from warning about a cast between unrelated function
// types. A missing export comes back as null, so callers check the result before using it. An
// ordinal is given as MAKEINTRESOURCEA(n).
template <typename Proc>
Proc Bind(HMODULE dll, const char* nameOrOrdinal) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(dll, nameOrOrdinal)));
}

// How far the stack pointer moved over one call: a callee that leaves its arguments to a stdcall
// caller moves it. x86_64 has one calling convention, in which the caller owns the stack, so there
// is nothing to measure there.
template <typename Call>
std::intptr_t StackDrift(Call call) {
#if defined(__i386__)
  std::intptr_t before = 0;
  std::intptr_t after = 0;
  // The volatile qualifier and the memory clobber keep the compiler from dropping the reading or
  // moving memory accesses across it, so that the call stays between the two readings.
  asm volatile("mov %%esp, %0" : "=r"(before) : : "memory");
  call();
  asm volatile("mov %%esp, %0" : "=r"(after) : : "memory");
  return after - before;
#else
  // The call is still made here, because the tests take their status values from inside it.
  call();
  return 0;
#endif
}

class CorvaneDll : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use set_ and
  // get_ without checking them again.
  void SetUp() override {
    // The full path pins the library to the one beside the test program; a bare name would go
    // through the DLL search order.
    dll_.Attach(LoadLibraryW((testing_support::ProgramFolder() + L"Corvane.dll").c_str()));
    ASSERT_TRUE(dll_) << "Corvane.dll is not beside the test program";
    set_ = Bind<SetShellLinkStatusProc>(dll_.Get(), "SetShellLinkStatus");
    get_ = Bind<GetShellLinkStatusProc>(dll_.Get(), "GetShellLinkStatus");
    ASSERT_TRUE(set_ && get_);
  }

  // The exports take char paths, so names are converted to the ANSI code page. An empty name gives
  // the temporary folder itself, used as the working folder.
  std::string Ansi(std::wstring_view name) const { return text::ToAnsi(temp_ / name); }

  testing_support::TempDir temp_;
  win::Module dll_;
  // Both pointers lead into dll_ and are valid only while that library stays loaded.
  SetShellLinkStatusProc set_ = nullptr;
  GetShellLinkStatusProc get_ = nullptr;
};

// Callers may bind by number, so ordinal 1 has to stay the reader and ordinal 2 the writer. Each
// binding then writes and reads the same link repeatedly.
TEST_F(CorvaneDll, ExportsAreStdcallByNameAndByOrdinal) {
  const HMODULE dll = dll_.Get();
  EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(1)), GetProcAddress(dll, "GetShellLinkStatus"));
  EXPECT_EQ(GetProcAddress(dll, MAKEINTRESOURCEA(2)), GetProcAddress(dll, "SetShellLinkStatus"));

  struct Binding {
    const char* what;
    SetShellLinkStatusProc set;
    GetShellLinkStatusProc get;
  };
  const Binding bindings[] = {
      {"by name", set_, get_},
      {"by ordinal", Bind<SetShellLinkStatusProc>(dll, MAKEINTRESOURCEA(2)),
       Bind<GetShellLinkStatusProc>(dll, MAKEINTRESOURCEA(1))},
  };
  const std::string link = Ansi(L"loop.lnk");
  const ShellLinkInfo written = link_records::FullRecord(Ansi(L"target.exe"), Ansi(L""));
  for (const Binding& binding : bindings) {
    SCOPED_TRACE(binding.what);
    ASSERT_TRUE(binding.set && binding.get);
    for (int i = 0; i < 10; ++i) {
      // Starting at -1 makes the checks for 0 fail if the call inside StackDrift was not made.
      ShellLinkStatus setStatus = -1;
      ShellLinkStatus getStatus = -1;
      ShellLinkInfo read{};
      ASSERT_EQ(StackDrift([&] { setStatus = binding.set(link.c_str(), &written); }), 0);
      ASSERT_EQ(StackDrift([&] { getStatus = binding.get(link.c_str(), &read, 0); }), 0);
      ASSERT_EQ(setStatus, 0);
      ASSERT_EQ(getStatus, 0);
      ASSERT_EQ(Text(read.Arguments), Text(written.Arguments));
      ASSERT_EQ(read.Hotkey, written.Hotkey);
    }
  }
}

TEST_F(CorvaneDll, WriterStatusTable) {
  const std::wstring& folder = temp_.Path();
  const auto ofLength = [&](size_t length) {
    // Takes the folder and the four characters of ".lnk" off the wanted length: with a folder of
    // 40 characters, 259 leaves 215 for the name. The folder must be shorter than the wanted
    // length minus 4, or the unsigned subtraction wraps.
    return folder + std::wstring(length - folder.size() - 4, L'n') + L".lnk";
  };
  ShellLinkInfo info{};
  link_records::Put(info.Path, Ansi(L"not yet there.exe"));  // Wine answers S_FALSE for it
  link_records::Put(info.WorkingDirectory, Ansi(L""));

  struct Case {
    const char* what;
    std::wstring link;
    ShellLinkStatus status;
    bool saved;
  };
  // The limit is MAX_PATH, 260 with the closing NUL: 259 characters just fit and 260 do not. The
  // last row has a path that converts well, so its failure comes from saving.
  const Case cases[] = {
      {"path and working folder only", folder + L"plain.lnk", 0, true},
      {"link path of 259 characters", ofLength(259), 0, true},
      {"link path of 260 characters", ofLength(260), corvane::kLinkConvertFailed, false},
      {"folder missing", folder + L"missing\\plain.lnk", corvane::kLinkFileFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(set_(text::ToAnsi(c.link).c_str(), &info), c.status);
    EXPECT_EQ(testing_support::FileExists(c.link), c.saved);
  }
}

TEST_F(CorvaneDll, FailedReadsLeaveTheRecordUntouched) {
  testing_support::WriteFileBytes(temp_ / L"text.lnk", "not a shortcut\r\n");
  struct Case {
    const char* what;
    std::wstring link;
    ShellLinkStatus status;
  };
  // The over-long path names no existing file either, yet the answer is the conversion error, so
  // the conversion comes before the attempt to load.
  const Case cases[] = {
      {"not a shortcut", temp_ / L"text.lnk", corvane::kLinkFileFailed},
      {"no such file", temp_ / L"absent.lnk", corvane::kLinkFileFailed},
      {"link path of 260 characters", temp_ / std::wstring(260, L'n'), corvane::kLinkConvertFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader gets a copy of the pattern, so a single byte changed by a failed read shows up in
    // the comparison with the original.
    const ShellLinkInfo pattern = link_records::PatternRecord();
    ShellLinkInfo info = pattern;
    EXPECT_EQ(get_(text::ToAnsi(c.link).c_str(), &info, 0), c.status);
    EXPECT_EQ(std::memcmp(&info, &pattern, sizeof info), 0);
  }
}

TEST_F(CorvaneDll, AllSevenFieldsMakeTheRoundTrip) {
  // ASCII file names: the test environment's Wine cannot name Unix files in Japanese.
  const std::wstring target = temp_ / L"target.exe";
  testing_support::WriteFileBytes(target, "MZ");
  const std::wstring link = temp_ / L"round trip.lnk";
  const ShellLinkInfo written = link_records::FullRecord(text::ToAnsi(target), Ansi(L""));
  ASSERT_EQ(set_(text::ToAnsi(link).c_str(), &written), 0);

  // Starting from the pattern instead of zeros makes a field that the reader skipped differ from
  // the written one.
  ShellLinkInfo read = link_records::PatternRecord();
  // SLGP_RAWPATH asks for the path as stored in the link, without expanding environment variables.
  ASSERT_EQ(get_(text::ToAnsi(link).c_str(), &read, SLGP_RAWPATH), 0);
  EXPECT_EQ(Text(read.Path), Text(written.Path));
  EXPECT_EQ(Text(read.Arguments), Text(written.Arguments));
  EXPECT_EQ(Text(read.WorkingDirectory), Text(written.WorkingDirectory));
  EXPECT_EQ(Text(read.IconLocation), Text(written.IconLocation));
  EXPECT_EQ(read.IconIndex, written.IconIndex);
  EXPECT_EQ(read.Hotkey, written.Hotkey);
  EXPECT_EQ(read.Reserved, 0x5A5A) << "the reserved bytes are the caller's";

  // The show command is in the file's header; Wine's shell-link object does not load it back and
  // reports SW_SHOWNORMAL, which the reader passes on like any answer.
  const std::string bytes = testing_support::ReadFileBytes(link);
  // The four-byte show command lies at offset 60 of the shell-link header, so the file needs at
  // least 60 + 4 = 64 bytes before it can be copied out.
  ASSERT_GE(bytes.size(), 64u);
  std::int32_t stored = 0;
  std::memcpy(&stored, bytes.data() + 60, sizeof stored);
  EXPECT_EQ(stored, written.ShowCmd);
  // Wine's ntdll exports this function and the one in Windows does not, which tells the two apart
  // at run time.
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  EXPECT_EQ(read.ShowCmd, wine ? SW_SHOWNORMAL : written.ShowCmd);
}

}  // namespace
