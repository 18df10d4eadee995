/*
 * Shows a web page in an Internet Explorer automation window, or through the shell when no browser
 * can be made or it refuses the page. Show makes the browser through the factory and keeps it for
 * later calls. A quit event travels from the sink through the notice to QuitNotice, which parks
 * the browser in closed_ until the next Show or Release frees it. The notice captures the
 * OnlineManual by address, so that object must not move while it holds a browser.
 */
#include "ui/online_manual.h"

#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <oleauto.h>

#include "common/execute.h"
#include "common/libraries.h"

#include <utility>

namespace {

OnlineManual::Factory& factoryOverride() {
  static OnlineManual::Factory factory;
  return factory;
}

// The browser's events: only its quit notice is wanted.
class QuitSink final : public IDispatch {
 public:
  explicit QuitSink(std::function<void()> notice) : notice_(std::move(notice)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // The events interface is a pure dispinterface, called through IDispatch::Invoke alone, so the
    // same pointer serves all three ids.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    // The notice runs inside the browser's call into this sink. It must not destroy the
    // PlatformBrowser, whose destructor would clear the very function that is running.
    if (id == DISPID_ONQUIT && notice_) notice_();
    return S_OK;
  }
  // The browser may still hold a reference after the owner is gone; with the notice cleared, a
  // late quit event does nothing.
  void Forget() { notice_ = nullptr; }

 private:
  virtual ~QuitSink() = default;
  // Starts at 1 for the creator's own reference, which ~PlatformBrowser gives back.
  LONG references_ = 1;
  std::function<void()> notice_;
};

class PlatformBrowser : public BrowserWindow {
 public:
  static std::unique_ptr<BrowserWindow> Make(std::function<void()> quitNotice) {
    IWebBrowser2* browser = nullptr;
    if (FAILED(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER,
                                IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) ||
        !browser) {
      return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    auto made = std::unique_ptr<PlatformBrowser>(new PlatformBrowser(browser));
    made->Connect(std::move(quitNotice));
    return made;
  }
  ~PlatformBrowser() override {
    // A non-null point_ means that Advise succeeded and cookie_ is valid. Events are disconnected
    // first, then the sink is let go, and the browser last.
    if (point_) {
      point_->Unadvise(cookie_);
      point_->Release();
    }
    if (sink_) {
      sink_->Forget();
      sink_->Release();
    }
    browser_->Release();
  }
  bool Navigate(const std::wstring& address) override {
    auto allocate = Libraries::System<decltype(SysAllocString)>(L"oleaut32.dll", "SysAllocString");
    auto release = Libraries::System<decltype(SysFreeString)>(L"oleaut32.dll", "SysFreeString");
    if (!allocate || !release) return false;
    BSTR url = allocate(address.c_str());
    if (!url) return false;
    // VT_EMPTY marks the flags, frame name, post data and headers as not given.
    VARIANT empty{};
    empty.vt = VT_EMPTY;
    const HRESULT navigated = browser_->Navigate(url, &empty, &empty, &empty, &empty);
    release(url);
    return SUCCEEDED(navigated) && SUCCEEDED(browser_->put_Visible(VARIANT_TRUE));
  }

 private:
  explicit PlatformBrowser(IWebBrowser2* browser) : browser_(browser) {}
  void Connect(std::function<void()> quitNotice) {
    IConnectionPointContainer* container = nullptr;
    if (FAILED(browser_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return;
    if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point_))) {
      sink_ = new QuitSink(std::move(quitNotice));
      if (FAILED(point_->Advise(sink_, &cookie_))) {
        // A null point_ tells the destructor that there is nothing to disconnect; sink_ stays set
        // for it to release.
        point_->Release();
        point_ = nullptr;
      }
    }
    container->Release();
  }

  IWebBrowser2* browser_;
  IConnectionPoint* point_ = nullptr;
  QuitSink* sink_ = nullptr;
  DWORD cookie_ = 0;
};

}  // namespace

OnlineManual::~OnlineManual() = default;

OnlineManual::Factory OnlineManual::SetFactory(Factory factory) {
  return std::exchange(factoryOverride(), std::move(factory));
}

void OnlineManual::Show(const std::wstring& address) {
  closed_.reset();
  if (!browser_) {
    auto notice = [this] { QuitNotice(); };
    browser_ = factoryOverride() ? factoryOverride()(notice) : PlatformBrowser::Make(notice);
  }
  // A browser that fails here is dropped, so the next Show makes a new one.
  if (browser_ && browser_->Navigate(address)) return;
  browser_.reset();
  // No browser object here (as where the platform has no browser engine): the shell opens the page
  // with what it has registered for addresses, when it has one, and nothing is started in its place.
  cExecute().OpenDocument(address, SW_SHOWNORMAL, nullptr);
}

// The move leaves browser_ null, so HoldsBrowser is false at once while the object lives on.
void OnlineManual::QuitNotice() { closed_ = std::move(browser_); }
