// One small owner per kind of platform handle: copy deleted, move allowed, closed on every path.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace win {

// Owns at most one handle. The traits supply its type, the value that means "none" and the closing
// call. That value must be the one the creating call returns on failure, or a failed call would
// pass for a held handle.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  // Takes the handle over, so the caller must not close it; a failed call's result may be passed
  // straight in and tested afterwards.
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  // The source is left empty, so only one of the two closes the handle.
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Detach()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Attach(other.Detach());
    return *this;
  }
  ~UniqueHandle() { Close(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }

  void Close() {
    if (handle_ != Traits::Invalid()) {
      Traits::Close(handle_);
      // Reset after closing, so a second Close or the destructor does nothing.
      handle_ = Traits::Invalid();
    }
  }
  // The handle passed in must not be the one already held, which is closed first.
  void Attach(Handle handle) {
    Close();
    handle_ = handle;
  }
  // Gives up ownership without closing; from here the caller must close the handle.
  Handle Detach() { return std::exchange(handle_, Traits::Invalid()); }
  // For out parameters of platform calls; closes what was held.
  Handle* Put() {
    Close();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct KernelHandleTraits {  // processes, threads, mutexes, events: null when absent
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { CloseHandle(h); }
};
struct FileHandleTraits {  // CreateFile: INVALID_HANDLE_VALUE when absent
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { CloseHandle(h); }
};
// Search handles share the file handles' "none" value but must be closed with FindClose, not
// CloseHandle.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { FindClose(h); }
};
struct RegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { RegCloseKey(h); }
};
struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  // Drops one reference; the library unloads when its last one goes, and function addresses taken
  // from it are then dead.
  static void Close(Handle h) { FreeLibrary(h); }
};
struct IconTraits {
  using Handle = HICON;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { DestroyIcon(h); }
};
// An object must be selected out of its device context before its owner goes, since DeleteObject
// fails on a selected one.
struct GdiObjectTraits {
  using Handle = HGDIOBJ;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { DeleteObject(h); }
};

using KernelHandle = UniqueHandle<KernelHandleTraits>;
using FileHandle = UniqueHandle<FileHandleTraits>;
using FindHandle = UniqueHandle<FindHandleTraits>;
using RegKey = UniqueHandle<RegKeyTraits>;
using Module = UniqueHandle<ModuleTraits>;
using Icon = UniqueHandle<IconTraits>;
using GdiObject = UniqueHandle<GdiObjectTraits>;

// COM initialised for one use on this thread, released on every path.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    // Each successful initialisation, S_FALSE included, needs its own CoUninitialize; a failed one
    // must have none. Interface pointers have to be released before this runs, so declare the
    // scope ahead of them.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // S_FALSE (already initialised here) counts as success; RPC_E_CHANGED_MODE still lets COM be used.
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// A COM interface pointer, released on every path.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Release();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { Release(); }

  // Lent without an added reference: valid only while this owner holds the pointer.
  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  T** Put() {
    // The callee overwrites the pointer, so a reference still held would be lost without this
    // release.
    Release();
    return &ptr_;
  }
  // For calls such as CoCreateInstance and QueryInterface, which hand the interface back through
  // an untyped pointer.
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  void Release() {
    // The member is cleared before the call, so code that runs during the release and comes back
    // here finds null and does not release twice.
    if (ptr_) std::exchange(ptr_, nullptr)->Release();
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace win
