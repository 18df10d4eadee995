/*
 * Wraps the system's shell-link object so that chosen properties fail or answer S_FALSE while
 * links are still saved to and loaded from real files. Create builds the wrapper around an object
 * from corvane::CreateSystemShellLink. Property calls go through Answer or AnswerText, which look
 * up the property's status bit in the global behaviour; the text setters and GetPath first note
 * their input in the global seen. These globals and the live count are shared by all wrappers and
 * have no lock, so tests reset them beforehand and use them from one thread at a time.
 */
#include "fake_shell_link.h"

#include <cstring>
#include <utility>

#include "common/handles.h"
#include "shelllink/shell_link.h"

namespace fake_link {

// Looked up at each call and not copied into the object, so a change also affects wrappers that
// already exist.
Behaviour behaviour;
// Holds the latest values and is not cleared by Create; without a reset, a test could see what an
// earlier one left.
Seen seen;

namespace {

// Goes up in the constructor and down in the destructor, so a reference the caller forgot to
// release keeps it above zero.
int live = 0;

// Both interfaces share one object and one reference count, so the wrapper lives until the
// pointers to either are released.
class RefusingShellLink final : public IShellLinkA, public IPersistFile {
 public:
  explicit RefusingShellLink(win::ComPtr<IShellLinkA> inner) : inner_(std::move(inner)) {
    // file_ is another interface of the same inner object, so Save writes the properties that were
    // set through inner_.
    inner_->QueryInterface(IID_IPersistFile, file_.PutVoid());
    ++live;
  }
  ~RefusingShellLink() { --live; }

  // IUnknown, for both interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // IUnknown is answered with the same pointer whichever interface is asked, as COM's identity
    // rule demands. The casts also settle which of the two inherited IUnknown bases is meant.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IShellLinkA)) {
      *out = static_cast<IShellLinkA*>(this);
    } else if (IsEqualIID(iid, IID_IPersistFile) && behaviour.persistFile) {
      *out = static_cast<IPersistFile*>(this);
    } else {
      *out = nullptr;
      // A query for IPersistFile also ends here when behaviour.persistFile is off; the caller gets
      // a null pointer and no reference is added.
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first because references_ no longer exists once the object has deleted
    // itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkA: the seven properties as the test says, the rest handed on.
  HRESULT STDMETHODCALLTYPE SetPath(LPCSTR file) override {
    // Noted before the answer is decided, so a refused value is recorded too. The copy runs to the
    // first NUL, which shows how far the caller's text really reaches.
    seen.path = file;
    return Answer(corvane::kPathBit, [&] { return inner_->SetPath(file); });
  }
  HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR arguments) override {
    seen.arguments = arguments;
    return Answer(corvane::kArgumentsBit, [&] { return inner_->SetArguments(arguments); });
  }
  HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR folder) override {
    seen.workingDirectory = folder;
    return Answer(corvane::kWorkingDirectoryBit, [&] { return inner_->SetWorkingDirectory(folder); });
  }
  // The path and the index are set by one call and so share one bit; the index is passed on but
  // not recorded.
  HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR icon, int index) override {
    seen.iconLocation = icon;
    return Answer(corvane::kIconLocationBit, [&] { return inner_->SetIconLocation(icon, index); });
  }
  HRESULT STDMETHODCALLTYPE SetHotkey(WORD hotkey) override {
    return Answer(corvane::kHotkeyBit, [&] { return inner_->SetHotkey(hotkey); });
  }
  HRESULT STDMETHODCALLTYPE SetShowCmd(int showCmd) override {
    return Answer(corvane::kShowCmdBit, [&] { return inner_->SetShowCmd(showCmd); });
  }
  HRESULT STDMETHODCALLTYPE GetPath(LPSTR file, int size, WIN32_FIND_DATAA* data, DWORD flags) override {
    seen.pathFlags = flags;
    return AnswerText(corvane::kPathBit, file, size, [&] { return inner_->GetPath(file, size, data, flags); });
  }
  HRESULT STDMETHODCALLTYPE GetArguments(LPSTR arguments, int size) override {
    return AnswerText(corvane::kArgumentsBit, arguments, size, [&] { return inner_->GetArguments(arguments, size); });
  }
  HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR folder, int size) override {
    return AnswerText(corvane::kWorkingDirectoryBit, folder, size,
                      [&] { return inner_->GetWorkingDirectory(folder, size); });
  }
  HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR icon, int size, int* index) override {
    return AnswerText(corvane::kIconLocationBit, icon, size,
                      [&] { return inner_->GetIconLocation(icon, size, index); });
  }
  // A refused number leaves the caller's variable alone; only the text getters scribble.
  HRESULT STDMETHODCALLTYPE GetHotkey(WORD* hotkey) override {
    return Answer(corvane::kHotkeyBit, [&] { return inner_->GetHotkey(hotkey); });
  }
  HRESULT STDMETHODCALLTYPE GetShowCmd(int* showCmd) override {
    return Answer(corvane::kShowCmdBit, [&] { return inner_->GetShowCmd(showCmd); });
  }
  HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* list) override { return inner_->GetIDList(list); }
  HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE list) override { return inner_->SetIDList(list); }
  HRESULT STDMETHODCALLTYPE GetDescription(LPSTR name, int size) override { return inner_->GetDescription(name, size); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR name) override { return inner_->SetDescription(name); }
  HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR path, DWORD reserved) override {
    return inner_->SetRelativePath(path, reserved);
  }
  HRESULT STDMETHODCALLTYPE Resolve(HWND window, DWORD flags) override { return inner_->Resolve(window, flags); }

  // IPersistFile, handed on.
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { return file_->GetClassID(id); }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return file_->IsDirty(); }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR name, DWORD mode) override { return file_->Load(name, mode); }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL remember) override { return file_->Save(name, remember); }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR name) override { return file_->SaveCompleted(name); }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* name) override { return file_->GetCurFile(name); }

 private:
  // Refusal is tested first and skips the inner call, so the real object keeps its old value. With
  // refused at 24, bit 8 gives E_FAIL. The S_FALSE answer replaces a success only after the inner
  // call has done its work, and a real failure is passed on unchanged.
  template <typename Call>
  static HRESULT Answer(corvane::ShellLinkStatus bit, Call call) {
    if (behaviour.refused & bit) return E_FAIL;
    const HRESULT result = call();
    if (FAILED(result)) return result;
    return (behaviour.successBut & bit) ? S_FALSE : result;
  }
  // A refused read still scribbles into the buffer: the caller must not take it.
  template <typename Call>
  static HRESULT AnswerText(corvane::ShellLinkStatus bit, char* buffer, int size, Call call) {
    // Without room for at least the NUL nothing is written. A size of 4 gives "ref" and the NUL.
    if ((behaviour.refused & bit) && size > 0) {
      std::strncpy(buffer, "refused", size - 1);
      buffer[size - 1] = '\0';
    }
    return Answer(bit, call);
  }

  // The first reference belongs to whoever called Create, so Create hands the new object out
  // without an AddRef.
  ULONG references_ = 1;
  win::ComPtr<IShellLinkA> inner_;
  win::ComPtr<IPersistFile> file_;
};

}  // namespace

int LiveObjects() { return live; }

HRESULT Create(IShellLinkA** link) {
  *link = nullptr;
  win::ComPtr<IShellLinkA> inner;
  const HRESULT result = corvane::CreateSystemShellLink(inner.Put());
  // No wrapper exists yet at this point, so the system's error goes back with a null link and the
  // live count is unchanged.
  if (FAILED(result)) return result;
  *link = new RefusingShellLink(std::move(inner));
  return S_OK;
}

// Gives callers a failing factory without touching COM's registration or the live count.
HRESULT CreateNone(IShellLinkA** link) {
  *link = nullptr;
  return REGDB_E_CLASSNOTREG;
}

}  // namespace fake_link
