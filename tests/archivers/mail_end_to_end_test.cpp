// The completion mail through the mail component's stand-in to the mail server of mail_server.py,
// which runs these cases (they skip when started any other way).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archivers/completion_mail.h"
#include "main_window/form1_fixture.h"
#include "common/handles.h"
#include "common/settings_file.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using Record = std::map<std::wstring, std::wstring>;

// The password the test server knows for the user "tlwk".
constexpr wchar_t kServerPassword[] = L"秘密pass";

// An unset variable and a value that does not fit in 1023 characters both come back as the empty
// text, because for a value that is too long GetEnvironmentVariableW returns the size it needs.
// SetUp can therefore test for emptiness alone.
std::wstring Environment(const wchar_t* name) {
  wchar_t value[1024] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? value : L"";
}

std::wstring FromUtf8(const std::string& bytes) {
  // MultiByteToWideChar fails for a length of zero, so empty input returns before the calls.
  // Otherwise the first call only measures and the second fills a buffer of exactly that many
  // characters.
  if (bytes.empty()) return {};
  const int chars = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), chars);
  return text;
}

// One record file of the server: "name=value" lines with \\, \r and \n escaped.
Record ReadRecord(const std::wstring& path) {
  Record record;
  const std::wstring text = FromUtf8(testing_support::ReadFileBytes(path));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    // A last line without a newline still counts. Its end becomes the text's size, which puts
    // start one past it and ends the loop.
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find(L'=');
    // A line without an equals sign is skipped. The split is at the first one, so a value may
    // contain further equals signs.
    if (equals == std::wstring::npos) continue;
    std::wstring value;
    for (size_t i = equals + 1; i < line.size(); ++i) {
      // A backslash takes the following character with it, so an escaped backslash followed by the
      // letter n stays a backslash and an n instead of turning into a newline. A lone backslash at
      // the end of a line is kept as it is.
      if (line[i] == L'\\' && i + 1 < line.size()) {
        const wchar_t next = line[++i];
        value += next == L'r' ? L'\r' : next == L'n' ? L'\n' : next;
      } else {
        value += line[i];
      }
    }
    record[line.substr(0, equals)] = value;
  }
  return record;
}

class MailEndToEnd : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    spool_ = Environment(L"TLWK_MAIL_SPOOL");
    smtpPort_ = Environment(L"TLWK_MAIL_SMTP_PORT");
    popPort_ = Environment(L"TLWK_MAIL_POP_PORT");
    // The skip returns from SetUp before anything is loaded or registered, and the test body does
    // not run. One missing variable is enough.
    if (spool_.empty() || smtpPort_.empty() || popPort_.empty()) GTEST_SKIP() << "run by mail_server.py";
    Load();
    // The stand-in registers itself for this user, as regsvr32 would have it do.
    win::Module component(LoadLibraryW((testing_support::ProgramFolder() + L"BASP21.DLL").c_str()));
    ASSERT_TRUE(component);
    // Through the generic function type, which converts to any other without a warning.
    const auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(component.Get(), "DllRegisterServer")));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);

    // These are the settings shared by the cases: the local server, its port and a sender. Each
    // case adds its own MailTo, and the login settings only where it needs them.
    Set(L"SMTPServer", L"127.0.0.1");
    Set(L"Port", smtpPort_);
    Set(L"TimeOut", L"20");
    Set(L"MailFrom", L"tallowick@example.jp");
  }

  static void Set(const wchar_t* key, const std::wstring& value) {
    Module4::WriteIni(L"Tallowick.ini", L"E-Mail", key, value);
  }

  // Every record of `kind` ("smtp" or "pop") the server wrote so far.
  std::vector<Record> Records(const std::wstring& kind) const {
    std::vector<Record> records;
    WIN32_FIND_DATAW found;
    // The folder is joined without a separator, so the spool variable has to end in one. For
    // "smtp" the pattern becomes the folder followed by smtp-*.txt.
    win::FindHandle find(FindFirstFileW((spool_ + kind + L"-*.txt").c_str(), &found));
    // No matching file means an empty list, not a failure. PopLoginBeforeTheMail relies on this
    // when it counts sessions before the first login.
    if (!find) return records;
    do {
      records.push_back(ReadRecord(spool_ + found.cFileName));
    } while (FindNextFileW(find.Get(), &found));
    return records;
  }

  // The one mail delivered to `recipient`.
  std::optional<Record> MailTo(const std::wstring& recipient) const {
    std::optional<Record> mail;
    for (Record& r : Records(L"smtp")) {
      if (r[L"rcpt"] != recipient) continue;
      // A second match fails the test but does not stop the search, and the later record is the
      // one returned.
      EXPECT_FALSE(mail) << "two mails to " << testing::PrintToString(recipient);
      mail = r;
    }
    return mail;
  }

  std::wstring spool_, smtpPort_, popPort_;
};

TEST_F(MailEndToEnd, ArrivesWithoutAuthentication) {
  Set(L"MailTo", L"plain@example.jp");
  EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS"), L"");
  const auto mail = MailTo(L"plain@example.jp");
  ASSERT_TRUE(mail);
  // The copy is needed because the map's index operator is not const. A field missing from the
  // record reads as the empty text and fails its comparison instead of throwing.
  auto m = *mail;
  EXPECT_EQ(m[L"auth"], L"none");
  EXPECT_EQ(m[L"mail_from"], L"tallowick@example.jp");
  EXPECT_EQ(m[L"from"], L"tallowick@example.jp");
  EXPECT_EQ(m[L"to"], L"plain@example.jp");
  EXPECT_EQ(m[L"subject"], L"完了通知(Tallowick)");
  EXPECT_THAT(m[L"body"], StartsWith(L"解凍が完了しました。\r\n"));
  EXPECT_GT(m[L"body"].size(), std::wstring(L"解凍が完了しました。\r\n").size());  // the date and time
  EXPECT_EQ(m[L"content_type"], L"text/plain");
  EXPECT_EQ(m[L"charset"], L"utf-8");
  EXPECT_EQ(m[L"raw_ascii"], L"1") << "headers and body are encoded for transport";
}

// A list of 20 recipients, 410 characters: every one of them receives the mail.
TEST_F(MailEndToEnd, ALongRecipientListReachesEveryone) {
  std::wstring recipients;
  std::vector<std::wstring> each;
  for (int i = 1; i <= 20; ++i) {
    wchar_t address[32];
    // Eleven addresses of 20 characters, nine of 19 and 19 commas give 220 + 171 + 19 = 410. That
    // is above the 255 bytes at which the ordinary settings read stops.
    swprintf(address, std::size(address), L"member%02d@example.%ls", i, i <= 11 ? L"net" : L"jp");
    each.push_back(address);
    recipients += (recipients.empty() ? L"" : L",") + each.back();
  }
  ASSERT_EQ(recipients.size(), 410u);
  Set(L"MailTo", recipients);
  EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS"), L"");
  const auto mail = MailTo(recipients);  // the server records the envelope's recipients in order
  ASSERT_TRUE(mail);
  auto m = *mail;
  EXPECT_EQ(m[L"rcpt"], recipients);
  EXPECT_EQ(std::count(m[L"rcpt"].begin(), m[L"rcpt"].end(), L'@'), 20);
}

TEST_F(MailEndToEnd, ArrivesWithEachAuthenticationMethod) {
  // Long enough to take several encoded-words.
  const std::wstring subject = L"夜間バッチの解凍がすべて終わりました（サーバー１号機）確認用の長い件名です";
  Set(L"Subject", subject);
  Set(L"UseSMTPAUTH", L"1");
  Set(L"SMTPUserName", L"tlwk");
  Set(L"SMTPPassword", CompletionMail::EncodePassword(kServerPassword).value());
  const struct {
    const wchar_t* setting;
    const wchar_t* method;
  } cases[] = {{L"0", L"LOGIN"}, {L"1", L"PLAIN"}, {L"2", L"CRAM-MD5"}};
  for (const auto& c : cases) {
    const std::wstring recipient = std::wstring(L"auth-") + c.method + L"@example.jp";
    Set(L"SMTPAUTH", c.setting);
    Set(L"MailTo", recipient);
    // The batch's result is FAIL here, yet the mail is expected to go out with the same completion
    // words. The empty return value speaks for the sending, not for the batch.
    EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"FAIL"), L"") << c.method;
    const auto mail = MailTo(recipient);
    ASSERT_TRUE(mail) << c.method;
    auto m = *mail;
    EXPECT_EQ(m[L"auth"], c.method);
    EXPECT_EQ(m[L"user"], L"tlwk");
    EXPECT_EQ(m[L"mail_from"], L"tallowick@example.jp");
    EXPECT_EQ(m[L"subject"], subject);
    EXPECT_THAT(m[L"body"], StartsWith(L"解凍が完了しました。\r\n"));
    EXPECT_EQ(m[L"raw_ascii"], L"1");
  }
}

TEST_F(MailEndToEnd, PopLoginBeforeTheMail) {
  Set(L"UsePOPBSMTP", L"1");
  Set(L"POPServer", L"127.0.0.1:" + popPort_);
  Set(L"POPUserName", L"tlwk");
  Set(L"POPPassword", CompletionMail::EncodePassword(kServerPassword).value());
  Set(L"MailTo", L"after-pop@example.jp");
  // Sessions of earlier runs may still be in the spool, so the case counts them first and then
  // expects exactly one more.
  const size_t popSessions = Records(L"pop").size();
  EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS"), L"");
  EXPECT_TRUE(MailTo(L"after-pop@example.jp"));
  const auto sessions = Records(L"pop");
  ASSERT_EQ(sessions.size(), popSessions + 1);
  bool loggedIn = false;
  // The directory listing does not tell which record is the newest, so all of them are searched
  // for a complete session: the right user, an accepted login and the four commands in this order.
  for (auto s : sessions)
    loggedIn = loggedIn || (s[L"user"] == L"tlwk" && s[L"login"] == L"1" && s[L"commands"] == L"USER,PASS,STAT,QUIT");
  EXPECT_TRUE(loggedIn);
}

TEST_F(MailEndToEnd, ARefusedLoginShowsTheComponentsText) {
  Set(L"UseSMTPAUTH", L"1");
  Set(L"SMTPAUTH", L"0");
  Set(L"SMTPUserName", L"tlwk");
  Set(L"SMTPPassword", CompletionMail::EncodePassword(L"wrong-password").value());
  Set(L"MailTo", L"refused@example.jp");
  const std::wstring failure = CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS");
  // The server's reply has to reach the caller, while the password that was tried must not appear
  // in it. The last checks make sure that no mail was recorded for this recipient.
  EXPECT_THAT(failure, HasSubstr(L"535 5.7.8 Authentication credentials invalid"));
  EXPECT_THAT(failure, Not(HasSubstr(L"wrong-password")));
  EXPECT_FALSE(MailTo(L"refused@example.jp"));
  EXPECT_EQ(ends_.Count(), 0);
}

}  // namespace
