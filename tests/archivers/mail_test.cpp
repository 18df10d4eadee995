// The completion mail through a recording mail component of our own, and the stored passwords.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>
#include <wincrypt.h>

#include <optional>
#include <string>
#include <vector>

#include "archivers/completion_mail.h"
#include "common/clock.h"
#include "main_window/form1_fixture.h"
#include "common/settings_file.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A stored password that begins with this marker holds protected bytes in Base64. One without it
// is read in the earlier form, as "dcb" is below.
constexpr wchar_t kMarker[] = L"{DPAPI}";

// A mail component that records every late-bound call and answers sendmail with a chosen text.
class RecordingMail final : public IDispatch {
 public:
  struct Call {
    std::wstring method;
    WORD flags = 0;
    std::vector<std::wstring> args;  // in the caller's order
  };

  std::vector<Call> calls;
  // The text sendmail answers with. Empty stands for a mail that was sent; anything else is the
  // failure text that SendNotifyMail hands back.
  std::wstring sendResult;
  // A failing value makes Invoke return it after the call was recorded, so a test can still count
  // the attempt.
  HRESULT invokeResult = S_OK;
  // The one reference belongs to the fixture, which holds the object as a member. Release
  // therefore never deletes, and a count back at 1 shows that the code under test released what it
  // took.
  LONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }  // owned by the test
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // The names exactly as the component spells them.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    const std::wstring name = names[0];
    ids[0] = name == L"RcvMail" ? 1 : name == L"sendmail" ? 2 : DISPID_UNKNOWN;
    return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    Call call{id == 1 ? L"RcvMail" : L"sendmail", flags, {}};
    // Automation passes arguments last first, so the loop counts down to restore the caller's
    // order. With six arguments, rgvarg[5] is the server text and becomes args[0].
    for (UINT i = params->cArgs; i-- > 0;) {
      const VARIANT& v = params->rgvarg[i];
      // The length comes from the BSTR itself, so a NUL inside the text would not cut it. An
      // argument of another type leaves a visible placeholder, which keeps the positions of the
      // others.
      call.args.push_back(v.vt == VT_BSTR ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"<not text>");
    }
    calls.push_back(call);
    if (FAILED(invokeResult)) return invokeResult;
    // Only sendmail, id 2, fills in a result; for RcvMail the caller's variant stays as it was.
    // The BSTR belongs to the caller from here on, as COM requires.
    if (result && id == 2) {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(sendResult.c_str());
    }
    return S_OK;
  }

  // Returns the first call of that name, or null. The pointer refers into the list and is good
  // only until the list changes, which the next Send does.
  const Call* Find(const std::wstring& method) const {
    for (const Call& c : calls) {
      if (c.method == method) return &c;
    }
    return nullptr;
  }
};

class MailTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    Load();
    // The factory takes the place of creating the real component. It captures the fixture, so
    // TearDown has to remove it before the fixture is gone.
    CompletionMail::SetComponentFactory([this](IDispatch** component) {
      // Attempts are counted before the result is decided, so a refused creation counts as well.
      // Zero means that the code never asked for a component.
      ++creations_;
      if (FAILED(createResult_)) return createResult_;
      // The reference handed out is the caller's to release. Send checks this by expecting the
      // count to be 1 again.
      mail_.AddRef();
      *component = &mail_;
      return S_OK;
    });
    // With these three settings a mail is complete, and the cases change them or add to them from
    // here.
    Set(L"SMTPServer", L"smtp.example.jp");
    Set(L"MailTo", L"to@example.jp");
    Set(L"MailFrom", L"from@example.jp");
  }
  void TearDown() override {
    CompletionMail::SetComponentFactory(nullptr);
    Form1Test::TearDown();
  }

  static void Set(const wchar_t* key, const std::wstring& value) {
    Module4::WriteIni(L"Tallowick.ini", L"E-Mail", key, value);
  }

  // Sends the mail and returns the sendmail call (fails the test when there was none).
  RecordingMail::Call Send(const std::wstring& result = L"SUCCESS") {
    // Earlier calls are dropped, so Find can only see the calls of this mail.
    mail_.calls.clear();
    failure_ = CompletionMail::SendNotifyMail(L"Extract", result);
    EXPECT_EQ(mail_.refs, 1) << "the component is released after the mail";
    const RecordingMail::Call* call = mail_.Find(L"sendmail");
    EXPECT_NE(call, nullptr);
    // The call is returned as a copy, since the next Send clears the list. When no mail was sent
    // the copy has no arguments, so callers check the size or use at(), which throws instead of
    // reading past the end.
    return call ? *call : RecordingMail::Call{};
  }

  RecordingMail mail_;
  std::wstring failure_;  // what the last Send returned
  HRESULT createResult_ = S_OK;
  int creations_ = 0;
};

// ---- The texts handed to the component ----

TEST_F(MailTest, ServerAddressTakesDefaultsAndWholePortNumbers) {
  // Zero and empty both give port 25 and a timeout of 120. The large numbers guard against a
  // signed 16-bit conversion, which would turn 50025 into -15511 and 40000 into -25536.
  const struct {
    const wchar_t* port;
    const wchar_t* timeOut;
    const wchar_t* expected;
  } cases[] = {
      {L"0", L"0", L"smtp.example.jp:25:120"},
      {L"", L"", L"smtp.example.jp:25:120"},  // keys present but empty
      {L"587", L"30", L"smtp.example.jp:587:30"},
      {L"50025", L"40000", L"smtp.example.jp:50025:40000"},  // beyond 16 bits: still the number typed
      {L"65535", L"1", L"smtp.example.jp:65535:1"},
  };
  for (const auto& c : cases) {
    Set(L"Port", c.port);
    Set(L"TimeOut", c.timeOut);
    const auto call = Send();
    // The size is asserted first, because indexing an empty list would be undefined.
    ASSERT_EQ(call.args.size(), 6u);
    EXPECT_EQ(call.args[0], c.expected) << "Port " << c.port << ", TimeOut " << c.timeOut;
  }
}

TEST_F(MailTest, SenderTextWithAndWithoutAuthentication) {
  // The sender text is the address alone, or the address, user:password and the method name with a
  // TAB between them. A colon or TAB inside the password is passed on unescaped, as the eighth row
  // shows.
  const struct {
    const wchar_t* useAuth;
    const wchar_t* method;
    const wchar_t* password;
    const wchar_t* expected;
  } cases[] = {
      {L"0", L"0", L"pw", L"from@example.jp"},
      {L"2", L"0", L"pw", L"from@example.jp"},  // only 1 switches authentication on
      {L"1", L"0", L"pw", L"from@example.jp\tuser:pw\tLOGIN"},
      {L"1", L"1", L"pw", L"from@example.jp\tuser:pw\tPLAIN"},
      {L"1", L"2", L"pw", L"from@example.jp\tuser:pw\tCRAM-MD5"},
      {L"1", L"3", L"pw", L"from@example.jp\tuser:pw\t"},  // no method name: ends in the TAB
      {L"1", L"-1", L"pw", L"from@example.jp\tuser:pw\t"},
      {L"1", L"0", L"秘密:の\tパス", L"from@example.jp\tuser:秘密:の\tパス\tLOGIN"},
      {L"1", L"0", L"", L"from@example.jp\tuser:\tLOGIN"},  // an empty password goes to the component
  };
  Set(L"SMTPUserName", L"user");
  for (const auto& c : cases) {
    Set(L"UseSMTPAUTH", c.useAuth);
    Set(L"SMTPAUTH", c.method);
    // The password goes through the real encoding, so each row also covers decoding on the way to
    // the component. value() throws if protecting fails, which ends the test there.
    Set(L"SMTPPassword", CompletionMail::EncodePassword(c.password).value());
    EXPECT_EQ(Send().args.at(2), c.expected) << "UseSMTPAUTH " << c.useAuth << ", SMTPAUTH " << c.method;
  }
}

TEST_F(MailTest, SenderTextReadsThePasswordInTheEarlierForm) {
  Set(L"UseSMTPAUTH", L"1");
  Set(L"SMTPUserName", L"user");
  // The earlier form is undone by reversing the text and lowering each code by one: "dcb" becomes
  // "bcd" and then "abc". No SMTPAUTH is written here, and LOGIN is expected.
  Set(L"SMTPPassword", L"dcb");
  EXPECT_EQ(Send().args.at(2), L"from@example.jp\tuser:abc\tLOGIN");
}

// A protected value is longer than the 255 bytes the ordinary settings read returns.
TEST_F(MailTest, ALongProtectedPasswordSurvivesTheSettingsFile) {
  const std::wstring password = L"長いパスワード" + std::wstring(120, L'x');
  const std::wstring stored = CompletionMail::EncodePassword(password).value();
  // The password has 7 + 120 = 127 characters. The assertion makes sure that its stored form
  // really passes the limit, since a shorter one would prove nothing.
  ASSERT_GT(stored.size(), 255u);
  Set(L"UseSMTPAUTH", L"1");
  Set(L"SMTPUserName", L"user");
  Set(L"SMTPPassword", stored);
  // Reading the setting back by itself separates the two possible failures: a value cut in the
  // file fails here, a decoding error only in the next check.
  EXPECT_EQ(Module4::ReadSettingWhole(Setting::EMail::SMTPPassword), stored);
  EXPECT_EQ(Send().args.at(2), L"from@example.jp\tuser:" + password + L"\tLOGIN");
}

// Every text goes to the component whole, however long: a recipient list cut at the settings
// read's 255 bytes would mail fewer people, a cut server or user name another one.
TEST_F(MailTest, LongTextsAreHandedOverWhole) {
  // Each text is longer than 255 bytes by itself, for example 300 + 11 = 311 for the recipients
  // and 280 + 11 = 291 for the sender. A cut in any one of them shows in its own comparison.
  const std::wstring to = std::wstring(300, L't') + L"@example.jp", from = std::wstring(280, L'f') + L"@example.jp";
  const std::wstring server = std::wstring(270, L's'), user = std::wstring(260, L'u');
  const std::wstring subject = L"件名" + std::wstring(130, L'長');  // 264 bytes
  const std::wstring popServer = std::wstring(265, L'p'), popUser = std::wstring(275, L'n');
  Set(L"MailTo", to);
  Set(L"MailFrom", from);
  Set(L"SMTPServer", server);
  Set(L"Subject", subject);
  Set(L"UseSMTPAUTH", L"1");
  Set(L"SMTPUserName", user);
  Set(L"SMTPPassword", L"dcb");
  Set(L"UsePOPBSMTP", L"1");
  Set(L"POPServer", popServer);
  Set(L"POPUserName", popUser);
  Set(L"POPPassword", L"dcb");
  const RecordingMail::Call call = Send();
  ASSERT_EQ(call.args.size(), 6u);
  EXPECT_EQ(call.args[0], server + L":25:120");
  EXPECT_EQ(call.args[1], to);
  EXPECT_EQ(call.args[2], from + L"\t" + user + L":abc\tLOGIN");
  EXPECT_EQ(call.args[3], subject);
  // The POP login of the same mail is looked up separately, because Send returns only the sendmail
  // call.
  const RecordingMail::Call* login = mail_.Find(L"RcvMail");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->args.at(0), popServer);
  EXPECT_EQ(login->args.at(1), popUser);
}

TEST_F(MailTest, SubjectBodyAndArgumentOrder) {
  const struct {
    const wchar_t* kind;
    const wchar_t* result;
    const wchar_t* subject;
    const wchar_t* expectedSubject;
    const wchar_t* word;
  } cases[] = {
      {L"Extract", L"SUCCESS", L"", L"完了通知(Tallowick)", L"解凍"},
      {L"Extract", L"FAIL", L"", L"完了通知(Tallowick)", L"解凍"},  // the same words as a success
      {L"Extract", L"FAIL", L"夜間バッチ 完了", L"夜間バッチ 完了", L"解凍"},
      {L"Archive", L"SUCCESS", L"", L"完了通知(Tallowick)", L"圧縮"},
  };
  for (const auto& c : cases) {
    Set(L"Subject", c.subject);
    mail_.calls.clear();
    // SYSTEMTIME has the day of the week between month and day, so this is the third of February
    // 2021, a Wednesday, 4:05:06. The expected text "2021/2/3 4:05:06" pads minutes and seconds,
    // but not month, day or hour.
    Clock::OverrideLocalNow(SYSTEMTIME{2021, 2, 3, 3, 4, 5, 6, 0});
    CompletionMail::SendNotifyMail(c.kind, c.result);
    // The clock is released before the first check, since a failing ASSERT leaves the function and
    // would otherwise keep the time frozen.
    Clock::OverrideLocalNow(std::nullopt);
    // Exactly one call also shows that there is no POP login without UsePOPBSMTP.
    ASSERT_EQ(mail_.calls.size(), 1u);
    const auto& call = mail_.calls[0];
    // The bit is tested instead of the whole value, because callers may combine it with other
    // flags such as DISPATCH_PROPERTYGET.
    EXPECT_TRUE(call.flags & DISPATCH_METHOD);
    const std::wstring words = std::wstring(c.word) + L"が完了しました。\r\n";
    EXPECT_THAT(call.args, ElementsAre(L"smtp.example.jp:25:120", L"to@example.jp", L"from@example.jp",
                                       c.expectedSubject, words + L"2021/2/3 4:05:06", L""))
        << "kind " << c.kind << ", result " << c.result;
  }
}

TEST_F(MailTest, PopLoginComesFirstWithTheProgramFolder) {
  Set(L"UsePOPBSMTP", L"1");
  Set(L"POPServer", L"pop.example.jp");
  Set(L"POPUserName", L"popuser");
  Set(L"POPPassword", CompletionMail::EncodePassword(L"ポップ").value());
  Send();
  ASSERT_EQ(mail_.calls.size(), 2u);
  std::wstring folder = form1().MyPath;
  // MyPath ends in a separator, while the folder given to RcvMail is expected without it.
  folder.pop_back();
  // The order matters to the server: POP before SMTP admits a sender only after the login, so
  // RcvMail has to be the first call.
  EXPECT_EQ(mail_.calls[0].method, L"RcvMail");
  EXPECT_TRUE(mail_.calls[0].flags & DISPATCH_METHOD);
  EXPECT_THAT(mail_.calls[0].args, ElementsAre(L"pop.example.jp", L"popuser", L"ポップ", L"STAT", folder));
  EXPECT_EQ(mail_.calls[1].method, L"sendmail");
}

TEST_F(MailTest, IncompleteSettingsSendNothingAndShowNothing) {
  // Each row spoils one value of an otherwise complete configuration, so the mail can only be held
  // back by that value.
  const struct {
    const wchar_t* key;
    std::wstring value;
    // clang-format off
  } cases[] = {
      {L"POPServer", L""},
      {L"POPUserName", L""},
      {L"POPPassword", L""},
      {L"POPPassword", std::wstring(kMarker) + L"AAAA"},  // cannot be turned back: reads as ""
      {L"MailFrom", L""},
      {L"SMTPServer", L""},
      {L"MailTo", L""},
  };
  // clang-format on
  for (const auto& c : cases) {
    // All seven settings are written again in each pass, which repairs what the previous row
    // spoiled. The row's own value has to come last, or it would be overwritten.
    Set(L"UsePOPBSMTP", L"1");
    Set(L"POPServer", L"pop.example.jp");
    Set(L"POPUserName", L"popuser");
    Set(L"POPPassword", CompletionMail::EncodePassword(L"pw").value());
    Set(L"SMTPServer", L"smtp.example.jp");
    Set(L"MailTo", L"to@example.jp");
    Set(L"MailFrom", L"from@example.jp");
    Set(c.key, c.value);
    creations_ = 0;
    EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS"), L"");
    // The component must not even be created, so the settings have to be checked before the
    // factory is asked. The return value is empty as well, so an incomplete configuration is not
    // reported as a failure.
    EXPECT_EQ(creations_, 0) << c.key << " = " << testing::PrintToString(c.value);
  }
  // POP before SMTP switched off: the POP values are not needed and no login is made.
  Set(L"MailTo", L"to@example.jp");
  Set(L"UsePOPBSMTP", L"0");
  Set(L"POPServer", L"");
  Send();
  EXPECT_EQ(mail_.Find(L"RcvMail"), nullptr);
}

// ---- What the user sees ----

TEST_F(MailTest, FailureTextIsReturnedWithoutThePasswords) {
  mail_.sendResult = L"";
  Send();
  EXPECT_EQ(failure_, L"");

  mail_.sendResult = L"送信できませんでした: 550 relay denied";
  // FAIL is the result of the batch, and it does not change how the component's answer is treated.
  Send(L"FAIL");
  EXPECT_EQ(failure_, L"送信できませんでした: 550 relay denied");

  Set(L"UseSMTPAUTH", L"1");
  Set(L"SMTPUserName", L"user");
  Set(L"SMTPPassword", CompletionMail::EncodePassword(L"s3cret").value());
  Set(L"UsePOPBSMTP", L"1");
  Set(L"POPServer", L"pop.example.jp");
  Set(L"POPUserName", L"popuser");
  Set(L"POPPassword", CompletionMail::EncodePassword(L"ぽっぷ").value());
  // The component's answer repeats the sender text it was given and also names the POP password.
  // Both passwords must be gone from the returned text, while its beginning has to survive; what
  // stands in their place is left open.
  mail_.sendResult = L"535 rejected from@example.jp\tuser:s3cret\tLOGIN (after POP ぽっぷ)";
  Send();
  EXPECT_THAT(failure_, StartsWith(L"535 rejected from@example.jp\tuser:"));
  EXPECT_THAT(failure_, Not(HasSubstr(L"s3cret")));
  EXPECT_THAT(failure_, Not(HasSubstr(L"ぽっぷ")));
}

TEST_F(MailTest, AComponentThatFailsSendsNothingAndEndsNothing) {
  // The factory refuses, so one creation is counted and no call is recorded. The caller gets the
  // empty text, the same as after a mail that was sent.
  createResult_ = REGDB_E_CLASSNOTREG;  // flagged present, but not registered
  EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS"), L"");
  EXPECT_EQ(creations_, 1);
  EXPECT_TRUE(mail_.calls.empty());

  createResult_ = S_OK;
  // Here the component exists but its method fails. The call is recorded once, the prepared text
  // must not be returned, and the reference has to be released on this path too.
  mail_.invokeResult = DISP_E_EXCEPTION;  // the call itself fails
  mail_.sendResult = L"not returned";
  EXPECT_EQ(CompletionMail::SendNotifyMail(L"Extract", L"SUCCESS"), L"");
  EXPECT_EQ(mail_.calls.size(), 1u);
  EXPECT_EQ(mail_.refs, 1);

  EXPECT_EQ(ends_.Count(), 0);
  EXPECT_TRUE(prompts_.Seen().empty());
}

// ---- Stored passwords ----

// The bytes of a Base64 text; empty when it is not Base64.
std::string FromBase64(const std::wstring& text) {
  DWORD size = 0;
  // The first call checks the text and reports the number of bytes, and the second decodes into a
  // buffer of that size. Text that cannot be decoded gives the empty string.
  if (!CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr)) {
    return {};
  }
  std::string bytes(size, '\0');
  CryptStringToBinaryW(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr);
  return bytes;
}

TEST(MailPasswords, RoundTripThroughTheProtectedForm) {
  for (const std::wstring password : {L"abc", L"パスワード", L"ｶﾀｶﾅ and spaces", L"p:w\td=", L"x"}) {
    const std::wstring stored = CompletionMail::EncodePassword(password).value();
    ASSERT_THAT(stored, StartsWith(kMarker));
    // std::size counts the terminating NUL as well, so one is taken off to remove just the
    // marker's seven characters.
    const std::wstring base64 = stored.substr(std::size(kMarker) - 1);
    // A length divisible by four and the plain Base64 alphabet rule out line breaks, so the value
    // fits on one line of the settings file.
    EXPECT_EQ(base64.size() % 4, 0u);
    EXPECT_EQ(base64.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::wstring::npos);
    // The search is for the password's UTF-16 bytes, two for each character. A single "x" is only
    // two bytes, and a match on so few would say nothing.
    const std::string plainBytes(reinterpret_cast<const char*>(password.data()), password.size() * 2);
    if (password.size() >= 3) {  // shorter ones may turn up by chance
      EXPECT_THAT(FromBase64(base64), Not(HasSubstr(plainBytes))) << "stored in the clear";
    }
    EXPECT_EQ(CompletionMail::DecodePassword(stored), password);
  }
  // The empty password is stored as the empty text, without a marker, and reads back as empty.
  EXPECT_EQ(CompletionMail::EncodePassword(L""), std::optional<std::wstring>(L""));
  EXPECT_EQ(CompletionMail::DecodePassword(L""), L"");
}

// Has the signature of CryptProtectData, so it can take its place, and fails the way the platform
// would: FALSE with an error code set.
BOOL WINAPI RefuseToProtect(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

TEST(MailPasswords, APasswordThatCannotBeProtectedIsNotTheEmptyPassword) {
  // The replacement stays in force until the previous call is put back, so both results are
  // collected first and checked only after the restore. The last check shows that real protection
  // works again.
  const CompletionMail::ProtectCall previous = CompletionMail::SetProtectCall(&RefuseToProtect);
  const std::optional<std::wstring> refused = CompletionMail::EncodePassword(L"secret");
  const std::optional<std::wstring> empty = CompletionMail::EncodePassword(L"");
  CompletionMail::SetProtectCall(previous);
  EXPECT_EQ(refused, std::nullopt);
  EXPECT_EQ(empty, std::optional<std::wstring>(L""));  // nothing to protect: never a failure
  EXPECT_THAT(CompletionMail::EncodePassword(L"secret").value(), StartsWith(kMarker));  // the platform's again
}

TEST(MailPasswords, EarlierFormIsStillRead) {
  // The earlier form holds the text reversed, with each character's code raised by one. For "aあ"
  // the raising gives "bぃ" and reversing gives the stored "ぃb", so a double-byte character has to
  // be reversed as a unit and its two bytes never swapped.
  const struct {
    const wchar_t* stored;
    const wchar_t* password;
    // clang-format off
  } cases[] = {
      {L"dcb", L"abc"},
      {L"ぃb", L"aあ"},  // あ (82 A0) raised by one is ぃ (82 A1)
      {L"ｲ", L"ｱ"},     // a single-byte katakana
      {L"32", L"12"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(CompletionMail::DecodePassword(c.stored), c.password) << c.stored;
}

std::wstring Base64(const DATA_BLOB& blob) {
  DWORD chars = 0;
  // The measuring call counts the terminating NUL and the second call does not, so the final
  // resize cuts it off. Without the NOCRLF flag the text would contain line breaks.
  CryptBinaryToStringW(blob.pbData, blob.cbData, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, nullptr, &chars);
  std::wstring text(chars, L'\0');
  CryptBinaryToStringW(blob.pbData, blob.cbData, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text.data(), &chars);
  text.resize(chars);
  return text;
}

// A value protected by someone else's key: here, with entropy this program never passes.
std::wstring ForeignValue() {
  std::wstring secret = L"abc";
  DATA_BLOB in{static_cast<DWORD>(secret.size() * 2), reinterpret_cast<BYTE*>(secret.data())};
  char entropyBytes[] = "another program";
  DATA_BLOB entropy{sizeof(entropyBytes), reinterpret_cast<BYTE*>(entropyBytes)};
  DATA_BLOB out{};
  // If protecting fails, the empty text without a marker is returned, and the caller's StartsWith
  // assertion catches it. Otherwise the case would pass on an empty value without testing
  // anything.
  if (!CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return L"";
  const std::wstring text = Base64(out);
  // CryptProtectData allocates the output, and the caller has to free it with LocalFree. The bytes
  // are already copied into the text at this point.
  LocalFree(out.pbData);
  return kMarker + text;
}

TEST(MailPasswords, CorruptedOrForeignProtectedValuesReadAsEmpty) {
  const std::wstring good = CompletionMail::EncodePassword(L"secret").value();
  std::wstring flipped = good;
  // The twelfth character from the end starts a group of four, clear of any padding. Exchanging it
  // for A, or A for B, keeps the text valid Base64, so only the check of the protected bytes can
  // refuse it.
  wchar_t& late = flipped[flipped.size() - 12];  // inside the signed part of the protected bytes
  late = late == L'A' ? L'B' : L'A';
  const std::wstring foreign = ForeignValue();
  ASSERT_THAT(foreign, StartsWith(kMarker));
  // clang-format off
  const std::wstring cases[] = {
      kMarker,                                  // nothing after the marker
      std::wstring(kMarker) + L"not base64!",   //
      std::wstring(kMarker) + L"QUJD",          // Base64 of "ABC": not protected data
      std::wstring(kMarker) + L"QUJ=D===",      // padding in the middle
      good.substr(0, good.size() - 8),          // cut short
      flipped,                                  // one byte changed
      foreign,
  };
  // clang-format on
  for (const auto& stored : cases) EXPECT_EQ(CompletionMail::DecodePassword(stored), L"") << stored.size();
}

}  // namespace
