// The completion e-mail, sent through the outside mail component "basp21", and the stored form of
// the two mail passwords of [E-Mail] in "Tallowick.ini".
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wincrypt.h>

#include <functional>
#include <optional>
#include <string>

namespace CompletionMail {

// Sends the mail that says a batch of `kind` ("Extract") is done; `result` ("SUCCESS" or "FAIL")
// does not change the mail. Every value is read from [E-Mail] now. Incomplete settings send
// nothing; the result is the component's failure text with the passwords masked, "" when there is
// none (the caller shows it in status panel 1). Nothing here ends the program.
std::wstring SendNotifyMail(const std::wstring& kind, const std::wstring& result);

// "" for ""; otherwise the marker and the Base64 text of the password's UTF-16 bytes protected for
// the current user. nullopt when the platform could not protect it: a password is never stored in
// the clear, so the caller keeps the value it had and tells the user.
std::optional<std::wstring> EncodePassword(const std::wstring& password);

// The platform's protection call (the signature of CryptProtectData); tests put in one that fails.
// A null call restores the platform's. Returns the previous call.
using ProtectCall = BOOL(WINAPI*)(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                                  CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);
ProtectCall SetProtectCall(ProtectCall call);

// The password of a stored value in the protected form or in the earlier keyless form; "" for ""
// and for a protected value this user cannot turn back.
std::wstring DecodePassword(const std::wstring& stored);

// How the mail component is created; tests put their own in. An empty factory restores creation
// by the programmatic name "basp21". Returns the previous factory.
using ComponentFactory = std::function<HRESULT(IDispatch** component)>;
ComponentFactory SetComponentFactory(ComponentFactory factory);

}  // namespace CompletionMail
