/*
 * Builds the completion mail from the settings, sends it through a late-bound COM component, and
 * converts the mail passwords to and from their stored form. SendNotifyMail reads and decodes the
 * settings, gives up early when required ones are empty, creates the component and calls it by
 * method name through CallByName. EncodePassword protects a password and writes it as marked
 * Base64, while DecodePassword picks the decoder by that marker. The component factory and the
 * protection call are replaceable process-wide state, held in function-local statics.
 */
#include "archivers/completion_mail.h"

#include <windows.h>
#include <oleauto.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/handles.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/libraries.h"
#include "common/text.h"

namespace CompletionMail {
namespace {

namespace Mail = Setting::EMail;
// Begins every value in the protected form; a value without it is in the earlier form.
constexpr std::wstring_view kMarker = L"{DPAPI}";

constexpr wchar_t kCrypt[] = L"crypt32.dll";
constexpr wchar_t kAutomation[] = L"oleaut32.dll";

BOOL WINAPI PlatformProtect(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                            CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out) {
  // The lookup runs once; if it finds nothing, the null is kept and every later call returns
  // FALSE.
  static const auto call = Libraries::System<decltype(CryptProtectData)>(kCrypt, "CryptProtectData");
  return call && call(in, description, entropy, reserved, prompt, flags, out);
}

// Passes no entropy, matching EncodePassword; data protected with entropy could not be turned back
// here. The flag makes the call fail instead of showing a prompt.
BOOL PlatformUnprotect(DATA_BLOB* in, DATA_BLOB* out) {
  static const auto call = Libraries::System<decltype(CryptUnprotectData)>(kCrypt, "CryptUnprotectData");
  return call && call(in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
}

// The automation library's calls, found at the first mail.
struct Automation {
  decltype(&SysAllocStringLen) allocString =
      Libraries::System<decltype(SysAllocStringLen)>(kAutomation, "SysAllocStringLen");
  decltype(&SysFreeString) freeString = Libraries::System<decltype(SysFreeString)>(kAutomation, "SysFreeString");
  decltype(&SysStringLen) stringLength = Libraries::System<decltype(SysStringLen)>(kAutomation, "SysStringLen");
  decltype(&VariantInit) init = Libraries::System<decltype(VariantInit)>(kAutomation, "VariantInit");
  decltype(&VariantClear) clear = Libraries::System<decltype(VariantClear)>(kAutomation, "VariantClear");
  decltype(&VariantChangeType) changeType =
      Libraries::System<decltype(VariantChangeType)>(kAutomation, "VariantChangeType");

  // All or nothing: CallByName tests this before it uses any of the pointers, so the code after it
  // needs no null checks.
  bool Complete() const { return allocString && freeString && stringLength && init && clear && changeType; }
};

const Automation& Calls() {
  static const Automation calls;
  return calls;
}

// Holds the protection call in force. It is never null, because SetProtectCall puts
// PlatformProtect in place of a null one.
ProtectCall& Protect() {
  static ProtectCall call = &PlatformProtect;
  return call;
}

ComponentFactory& Factory() {
  static ComponentFactory factory;
  return factory;
}

// COM must already be initialised on this thread; SendNotifyMail holds a ComScope around the call.
HRESULT CreateByName(IDispatch** component) {
  CLSID clsid;
  const HRESULT hr = CLSIDFromProgID(L"basp21", &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(component));
}

// Whole: a recipient list or subject cut at the read buffer would send a different mail.
std::wstring ReadText(const Setting::Key& key) { return Module4::ReadSettingWhole(key); }

int ReadInt(const Setting::Key& key) { return Module4::ReadSettingInt(key); }

// A number outside 0 to 2 gives an empty name, so the sender text then ends with its second tab.
const wchar_t* MethodName(int smtpAuth) {
  switch (smtpAuth) {
    case 0: return L"LOGIN";
    case 1: return L"PLAIN";
    case 2: return L"CRAM-MD5";
    default: return L"";
  }
}

// A component's failure text may quote what it was given; no password reaches the status bar.
std::wstring Masked(std::wstring text, std::initializer_list<const std::wstring*> secrets) {
  for (const std::wstring* secret : secrets) {
    // An empty secret matches at every position, so without this check the loop would keep
    // inserting asterisks without end.
    if (secret->empty()) continue;
    // The search resumes behind the four asterisks just written. Otherwise a password such as "*"
    // would be found again inside its own mask forever.
    for (size_t at = text.find(*secret); at != std::wstring::npos; at = text.find(*secret, at + 4)) {
      text.replace(at, secret->size(), L"****");
    }
  }
  return text;
}

// Owns the string arguments of one call. Build it only after Calls().Complete() was true, since
// both constructor and destructor use those pointers unchecked.
class VariantArgs {
 public:
  // DISPPARAMS holds the arguments last first.
  explicit VariantArgs(std::initializer_list<std::wstring> args) : values_(args.size()) {
    // Fills from the back: for three arguments a, b, c the array becomes c, b, a.
    size_t i = args.size();
    for (const std::wstring& arg : args) {
      VARIANT& v = values_[--i];
      v.bstrVal = Calls().allocString(arg.data(), static_cast<UINT>(arg.size()));
      // The type is set after the allocation succeeded, so on failure this element is still
      // VT_EMPTY. The destructor then frees just the strings already made, and Complete() stays
      // false.
      if (!v.bstrVal) return;
      v.vt = VT_BSTR;
    }
    complete_ = true;
  }
  ~VariantArgs() {
    for (VARIANT& v : values_) Calls().clear(&v);
  }
  VariantArgs(const VariantArgs&) = delete;
  VariantArgs& operator=(const VariantArgs&) = delete;

  bool Complete() const { return complete_; }
  // The result points into values_, so this object must outlive the Invoke call that uses it.
  DISPPARAMS Params() { return {values_.data(), nullptr, static_cast<UINT>(values_.size()), 0}; }

 private:
  std::vector<VARIANT> values_;  // value-initialised: VT_EMPTY
  bool complete_ = false;
};

// Calls a method of the component late-bound by name; false when the call itself failed. The
// result, turned into text, goes to `resultText` when asked for ("" when it is no text).
bool CallByName(IDispatch* component, const wchar_t* name, std::initializer_list<std::wstring> args,
                std::wstring* resultText) {
  const Automation& calls = Calls();
  // Has to come before VariantArgs and the first init, which call through these pointers.
  if (!calls.Complete()) return false;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(component->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  VariantArgs arguments(args);
  if (!arguments.Complete()) return false;
  DISPPARAMS params = arguments.Params();
  VARIANT result;
  calls.init(&result);
  EXCEPINFO exception{};
  UINT argError = 0;
  const HRESULT hr =
      component->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception, &argError);
  // The strings of an EXCEPINFO belong to the caller. The structure was zeroed, and SysFreeString
  // accepts null, so this is right whether or not the component filled it.
  calls.freeString(exception.bstrSource);
  calls.freeString(exception.bstrDescription);
  calls.freeString(exception.bstrHelpFile);
  if (SUCCEEDED(hr) && resultText) {
    VARIANT asText;
    calls.init(&asText);
    // A result that cannot be converted to text leaves `resultText` untouched and does not turn
    // the call into a failure.
    if (SUCCEEDED(calls.changeType(&asText, &result, 0, VT_BSTR)) && asText.bstrVal) {
      // Takes the length from the BSTR itself, so text behind an embedded NUL is kept.
      resultText->assign(asText.bstrVal, calls.stringLength(asText.bstrVal));
    }
    calls.clear(&asText);
  }
  calls.clear(&result);
  return SUCCEEDED(hr);
}

// Bytes that the data-protection calls allocated; wiped and freed on every path.
struct ProtectedBlob {
  DATA_BLOB blob{};
  ProtectedBlob() = default;
  ProtectedBlob(const ProtectedBlob&) = delete;
  ProtectedBlob& operator=(const ProtectedBlob&) = delete;
  // Wipes before freeing, because after Unprotect this memory holds the password in the clear. The
  // data-protection calls allocate with LocalAlloc, hence LocalFree.
  ~ProtectedBlob() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with "=" for digits that
// have no input byte. The single byte 0x4D gives the group 0x4D0000, digits 19 and 16, and so
// "TQ==".
std::wstring ToBase64(const BYTE* bytes, size_t size) {
  std::wstring out;
  for (size_t i = 0; i < size; i += 3) {
    const size_t n = std::min<size_t>(3, size - i);
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    out += static_cast<wchar_t>(kBase64[(group >> 18) & 63]);
    out += static_cast<wchar_t>(kBase64[(group >> 12) & 63]);
    out += n > 1 ? static_cast<wchar_t>(kBase64[(group >> 6) & 63]) : L'=';
    out += n > 2 ? static_cast<wchar_t>(kBase64[group & 63]) : L'=';
  }
  return out;
}

// Strict: whole groups of four, closing equals signs only at the end.
std::optional<std::vector<BYTE>> FromBase64(std::wstring_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  // At most two equal signs count as padding. The text has at least four characters here, so the
  // index stays in range.
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == L'=') ++padding;
  std::vector<BYTE> out;
  uint32_t group = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t value = 0;
    if (i >= text.size() - padding) {
      value = 0;
    } else {
      const wchar_t c = text[i];
      // The range test comes before the narrowing: U+0141 cut to a char would be 0x41 and pass as
      // "A". The length 64 leaves out the table's closing NUL, and an equal sign before the
      // padding is not in the table, so it is rejected.
      const char* at = c > 0 && c < 128 ? std::char_traits<char>::find(kBase64, 64, static_cast<char>(c)) : nullptr;
      if (!at) return std::nullopt;
      value = static_cast<uint32_t>(at - kBase64);
    }
    // Padding enters as zero bits, so the last group still yields three bytes. "TQ==" gives 4D 00
    // 00, and the resize below drops the two surplus bytes.
    group = (group << 6) | value;
    if (i % 4 == 3) {
      out.push_back(static_cast<BYTE>(group >> 16));
      out.push_back(static_cast<BYTE>(group >> 8));
      out.push_back(static_cast<BYTE>(group));
      group = 0;
    }
  }
  out.resize(out.size() - padding);
  return out;
}

// Bad Base64, a refused unprotection and an odd byte count all come back as "", which
// SendNotifyMail treats as no password for the POP login.
std::wstring Unprotect(std::wstring_view base64) {
  std::optional<std::vector<BYTE>> bytes = FromBase64(base64);
  if (!bytes) return L"";
  DATA_BLOB in{static_cast<DWORD>(bytes->size()), bytes->data()};
  ProtectedBlob out;
  if (!PlatformUnprotect(&in, &out.blob)) return L"";
  if (out.blob.cbData % sizeof(wchar_t) != 0) return L"";  // not UTF-16 text: not ours
  // Copies the text out before `out` is destroyed and its memory wiped.
  return std::wstring(reinterpret_cast<const wchar_t*>(out.blob.pbData), out.blob.cbData / sizeof(wchar_t));
}

// The earlier form: the reversed password with each character's ANSI code raised by one, a
// double-byte character counting as one code (lead byte times 256 plus trail byte).
std::wstring DecodeEarlierForm(const std::wstring& stored) {
  const std::string bytes = text::ToAnsi(stored);
  std::vector<std::string> characters;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    // A lead byte at the very end has no partner and is taken as a single character, which keeps
    // the read within the string.
    const bool doubleByte = IsDBCSLeadByte(lead) && i + 1 < bytes.size();
    uint32_t code = doubleByte ? (lead << 8) | static_cast<uint8_t>(bytes[i + 1]) : lead;
    // Takes back the raise by one on the whole code, so for a double-byte character a borrow can
    // reach the lead byte. The mask keeps a code of 0 within 16 bits, as 0xFFFF.
    code = (code - 1) & 0xFFFF;
    characters.push_back(code > 0xFF ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
                                     : std::string(1, static_cast<char>(code)));
    i += doubleByte ? 2 : 1;
  }
  std::string decoded;
  // Reverses by character, not by byte, so that double-byte pairs keep their order. Stored "dcb"
  // becomes c, b, a and then "abc".
  for (auto it = characters.rbegin(); it != characters.rend(); ++it) decoded += *it;
  return text::FromAnsi(decoded);
}

}  // namespace

ComponentFactory SetComponentFactory(ComponentFactory factory) { return std::exchange(Factory(), std::move(factory)); }

ProtectCall SetProtectCall(ProtectCall call) { return std::exchange(Protect(), call ? call : &PlatformProtect); }

// Uses the replaceable call from Protect(), and with no prompt allowed it returns nullopt when
// protection fails. The size is in bytes: three UTF-16 units are passed as 6.
std::optional<std::wstring> EncodePassword(const std::wstring& password) {
  if (password.empty()) return L"";
  DATA_BLOB in{static_cast<DWORD>(password.size() * sizeof(wchar_t)),
               reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password.data()))};
  ProtectedBlob out;
  if (!Protect()(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) return std::nullopt;
  return std::wstring(kMarker) + ToBase64(out.blob.pbData, out.blob.cbData);
}

std::wstring DecodePassword(const std::wstring& stored) {
  if (stored.empty()) return L"";
  // The marker contains braces, which are not Base64 digits, so it has to be cut off before
  // decoding.
  if (stored.starts_with(kMarker)) return Unprotect(std::wstring_view(stored).substr(kMarker.size()));
  return DecodeEarlierForm(stored);
}

// The order matters: settings are read and checked first, so that incomplete ones return before
// COM is started. An empty return covers both a mail that went out without failure text and one
// that was not sent.
std::wstring SendNotifyMail(const std::wstring& kind, const std::wstring& /*result: the same mail either way*/) {
  const bool popBeforeSmtp = ReadInt(Mail::UsePOPBSMTP) == 1;
  std::wstring popServer, popUserName, popPassword;
  if (popBeforeSmtp) {
    popServer = ReadText(Mail::POPServer);
    popUserName = ReadText(Mail::POPUserName);
    popPassword = DecodePassword(ReadText(Mail::POPPassword));
    // With the POP login switched on, all three of its values are required; a password that could
    // not be decoded counts as missing and stops the mail.
    if (popServer.empty() || popUserName.empty() || popPassword.empty()) return {};
  }

  const std::wstring smtpServer = ReadText(Mail::SMTPServer);
  int32_t port = Module4::ReadSettingInt32(Mail::Port);
  if (port == 0) port = 25;
  int32_t timeOut = Module4::ReadSettingInt32(Mail::TimeOut);
  if (timeOut == 0) timeOut = 120;
  // Server, port and timeout travel as one argument: "mail" with both numbers 0 becomes
  // "mail:25:120".
  const std::wstring server = smtpServer + L":" + std::to_wstring(port) + L":" + std::to_wstring(timeOut);

  const std::wstring mailTo = ReadText(Mail::MailTo);
  const std::wstring mailFrom = ReadText(Mail::MailFrom);

  std::wstring sender = mailFrom;
  std::wstring smtpPassword;
  if (ReadInt(Mail::UseSMTPAUTH) == 1) {
    const std::wstring userName = ReadText(Mail::SMTPUserName);
    smtpPassword = DecodePassword(ReadText(Mail::SMTPPassword));
    // The login data rides in the sender argument: address, tab, user:password, tab, method name.
    // This puts the password in clear text into the call, which is why the returned text is
    // masked.
    sender = mailFrom + L"\t" + userName + L":" + smtpPassword + L"\t" + MethodName(ReadInt(Mail::SMTPAUTH));
  }

  std::wstring subject = ReadText(Mail::Subject);
  if (subject.empty()) subject = L"完了通知(Tallowick)";
  // Any kind other than "Extract" gets the compression wording.
  const std::wstring body =
      std::wstring(kind == L"Extract" ? L"解凍" : L"圧縮") + L"が完了しました。\r\n" + Clock::LocalNowText();

  if (mailFrom.empty() || smtpServer.empty() || mailTo.empty()) return {};

  // A component flagged present that cannot be created sends nothing and shows nothing.
  win::ComScope com;
  if (!com.Usable()) return {};
  // Declared after `com`, so it is destroyed first: the component has to be released while COM is
  // still initialised.
  win::ComPtr<IDispatch> mail;
  const ComponentFactory& factory = Factory();
  const HRESULT created = factory ? factory(mail.Put()) : CreateByName(mail.Put());
  if (FAILED(created) || !mail) return {};

  if (popBeforeSmtp) {
    // Serves as the login only: its result is not looked at, and the mail goes out either way.
    std::wstring folder = programContext().MyPath;
    // Drops the closing backslash, so "C:\App\" is passed as "C:\App".
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    CallByName(mail.Get(), L"RcvMail", {popServer, popUserName, popPassword, L"STAT", folder}, nullptr);
  }
  std::wstring failure;
  // False means the call itself failed, and no text is returned. When the call worked, `failure`
  // holds whatever text the component gave back.
  if (!CallByName(mail.Get(), L"sendmail", {server, mailTo, sender, subject, body, L""}, &failure)) return {};
  return Masked(failure, {&smtpPassword, &popPassword});
}

}  // namespace CompletionMail
