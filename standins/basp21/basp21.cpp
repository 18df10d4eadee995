// Our stand-in for the mail component: an in-process COM server, programmatic name "basp21", whose
// late-bound object offers RcvMail (a POP3 login) and sendmail (SMTP delivery). DllRegisterServer
// registers it per user, so no administrator rights are needed.
#include <windows.h>
#include <oleauto.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "mail_protocol.h"

namespace {

// {5DE30236-B75B-48D4-B8CF-022EB2752914}
constexpr CLSID kClsid = {0x5de30236, 0xb75b, 0x48d4, {0xb8, 0xcf, 0x02, 0x2e, 0xb2, 0x75, 0x29, 0x14}};
// Spells the same identifier as kClsid: the registry keys are built from this text, while
// DllGetClassObject compares the binary form. Change both together, or the registered class can't
// be created.
constexpr wchar_t kClsidText[] = L"{5DE30236-B75B-48D4-B8CF-022EB2752914}";
constexpr wchar_t kProgId[] = L"basp21";

// GetIDsOfNames hands these numbers out and Invoke takes them back.
enum : DISPID { kRcvMail = 1, kSendMail = 2 };

// Set at process attach; DllRegisterServer needs it to find this DLL's own path rather than that
// of the host program.
HINSTANCE g_module = nullptr;
// Raised and lowered by MailObject's constructor and destructor; while it is above zero,
// DllCanUnloadNow refuses to let the module go.
LONG g_liveObjects = 0;
LONG g_locks = 0;

// Owns one BSTR and frees it unless Detach has handed it over. The text is copied by length, so
// embedded null characters survive.
class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // Leaves null behind, which SysFreeString ignores, so the destructor can still run.
  BSTR Detach() { return std::exchange(value_, nullptr); }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  BSTR value_;
};

// A result text as a VARIANT holding a BSTR.
HRESULT SetText(VARIANT* result, const std::wstring& text) {
  // A caller that ignores the return value passes null; that counts as success.
  if (!result) return S_OK;
  Bstr value(text);
  if (!value) return E_OUTOFMEMORY;
  // The result is treated as raw storage: VariantInit overwrites what it held without freeing it.
  VariantInit(result);
  result->vt = VT_BSTR;
  result->bstrVal = value.Detach();
  return S_OK;
}

// RcvMail's result: a list of the server's answers (here the one STAT answer).
HRESULT SetList(VARIANT* result, const std::wstring& item) {
  if (!result) return S_OK;
  SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  if (!list) return E_OUTOFMEMORY;
  VARIANT element;
  VariantInit(&element);
  HRESULT hr = SetText(&element, item);
  LONG index = 0;
  if (SUCCEEDED(hr)) hr = SafeArrayPutElement(list, &index, &element);
  // SafeArrayPutElement stores its own copy of the VARIANT and its string, so the local one has to
  // be cleared on success and on failure alike.
  VariantClear(&element);
  if (FAILED(hr)) {
    SafeArrayDestroy(list);
    return hr;
  }
  VariantInit(result);
  result->vt = VT_ARRAY | VT_VARIANT;
  result->parray = list;
  return S_OK;
}

// The late-bound object. Its only state is the reference count; a mail call takes all it needs
// from its arguments and opens its own connection.
class MailObject final : public IDispatch {
 public:
  MailObject() { InterlockedIncrement(&g_liveObjects); }
  ~MailObject() { InterlockedDecrement(&g_liveObjects); }
  MailObject(const MailObject&) = delete;
  MailObject& operator=(const MailObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object, and refs_ with it, is gone after the
    // delete.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // Zero type infos tells clients to go by GetIDsOfNames and Invoke alone.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    // Only names[0] can be a method; further names would be argument names and keep
    // DISPID_UNKNOWN. With count 2 and "RcvMail" first, ids[0] is filled, yet the result is still
    // DISP_E_UNKNOWNNAME.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Late binding is blind to case, as the callers' languages are.
    if (CompareStringOrdinal(names[0], -1, L"RcvMail", -1, TRUE) == CSTR_EQUAL) {
      ids[0] = kRcvMail;
    } else if (CompareStringOrdinal(names[0], -1, L"sendmail", -1, TRUE) == CSTR_EQUAL) {
      ids[0] = kSendMail;
    } else {
      hr = DISP_E_UNKNOWNNAME;
    }
    return count > 1 ? DISP_E_UNKNOWNNAME : hr;  // no named arguments
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT* argError) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (id != kRcvMail && id != kSendMail) return DISP_E_MEMBERNOTFOUND;
    // Some Automation clients set the property-get flag, alone or with the method flag, when a
    // call's value is used, so either flag will do.
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    if (!params) return E_INVALIDARG;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    // C++ exceptions must not cross the COM boundary, so they become HRESULTs here.
    try {
      const UINT expected = id == kRcvMail ? 5 : 6;
      if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
      std::vector<std::wstring> args;  // in the caller's order; DISPPARAMS holds them last first
      for (UINT i = 0; i < expected; ++i) {
        VARIANT text;
        VariantInit(&text);
        // Converting to BSTR lets a caller pass a number where text is expected. For RcvMail, i =
        // 0 reads rgvarg[4], the first argument as written, and i = 4 reads rgvarg[0]. On failure
        // argError gets the index within rgvarg, not the caller's position.
        if (FAILED(VariantChangeType(&text, &params->rgvarg[expected - 1 - i], 0, VT_BSTR))) {
          if (argError) *argError = expected - 1 - i;
          return DISP_E_TYPEMISMATCH;
        }
        // An empty string may arrive as a null BSTR, for which SysStringLen gives 0.
        args.emplace_back(text.bstrVal ? text.bstrVal : L"", SysStringLen(text.bstrVal));
        VariantClear(&text);
      }
      if (id == kRcvMail) {
        std::wstring answer;
        const std::wstring failure = basp21::PopCommand(args[0], args[1], args[2], args[3], answer);
        // The type of the value tells the outcome: an array means success, a plain string is the
        // failure text. The HRESULT is S_OK in both cases.
        return failure.empty() ? SetList(result, answer) : SetText(result, failure);
      }
      if (!args[5].empty()) return SetText(result, L"attachments are not supported");
      // For sendmail an empty string means delivered; other text is the reason for the failure.
      return SetText(result, basp21::SendMail(args[0], args[1], args[2], args[3], args[4]));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  // Starts at 1 for the creator, so QueryInterface in CreateInstance can't drop the count to zero
  // midway.
  LONG refs_ = 1;
};

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      // No AddRef is needed, since the factory's reference counts are constants.
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static: it lives as long as the module.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Aggregation would need a separate inner IUnknown, which MailObject does not have.
    if (outer) return CLASS_E_NOAGGREGATION;
    MailObject* mail = new (std::nothrow) MailObject;
    if (!mail) return E_OUTOFMEMORY;
    const HRESULT hr = mail->QueryInterface(iid, object);
    // Gives up the creator's reference. After a successful QueryInterface the count goes from 2 to
    // 1 and the caller owns the object; after a failed one it goes from 1 to 0 and the object
    // deletes itself.
    mail->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) InterlockedIncrement(&g_locks);
    else InterlockedDecrement(&g_locks);
    return S_OK;
  }
};

Factory g_factory;

// Creates the key, with missing parents, if it isn't there yet. A null name writes the key's
// default value.
LONG SetValue(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  // The size is in bytes and includes the terminator: "basp21" has 6 characters, so 7 * 2 = 14
  // bytes.
  result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return result;
}

const std::wstring kUserClasses = L"Software\\Classes\\";

// The class and its programmatic name under `classes` (a classes root, or its path below `root`).
LONG Register(HKEY root, const std::wstring& classes, const std::wstring& path) {
  const std::wstring clsidKey = classes + L"CLSID\\" + kClsidText;
  const std::wstring progIdKey = classes + kProgId;
  // The whole list is evaluated before the loop starts, so all six writes are attempted even if an
  // early one fails; the loop then returns the first error in list order.
  for (const LONG result : {
           SetValue(root, clsidKey, nullptr, L"basp21 stand-in mail component"),
           SetValue(root, clsidKey + L"\\InprocServer32", nullptr, path),
           SetValue(root, clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"),
           SetValue(root, clsidKey + L"\\ProgID", nullptr, kProgId),
           SetValue(root, progIdKey, nullptr, L"basp21 stand-in mail component"),
           SetValue(root, progIdKey + L"\\CLSID", nullptr, kClsidText),
       }) {
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

// Results are ignored, so keys that are already gone or not writable don't stop the other
// deletion.
void Unregister(HKEY root, const std::wstring& classes) {
  RegDeleteTreeW(root, (classes + L"CLSID\\" + kClsidText).c_str());
  RegDeleteTreeW(root, (classes + kProgId).c_str());
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

// Both counts must be zero: one covers objects in use, the other LockServer calls still open.
HRESULT WINAPI DllCanUnloadNow() { return g_liveObjects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

HRESULT WINAPI DllRegisterServer() {
  try {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
      // GetModuleFileNameW returns the full buffer size when the path was cut off, so only a
      // smaller length means that it fitted. Otherwise the buffer doubles: 260, 520, 1040 and so
      // on.
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      path.resize(path.size() * 2);
    }
    const LONG perUser = Register(HKEY_CURRENT_USER, kUserClasses, path);
    // Wine does not merge the per-user classes into the classes root; where the root is writable,
    // register there too. The per-user registration alone decides the result.
    Register(HKEY_CLASSES_ROOT, L"", path);
    // ERROR_SUCCESS maps to S_OK, any other code to a failure HRESULT.
    return HRESULT_FROM_WIN32(perUser);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT WINAPI DllUnregisterServer() {
  try {
    Unregister(HKEY_CURRENT_USER, kUserClasses);
    Unregister(HKEY_CLASSES_ROOT, L"");
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // extern "C"
