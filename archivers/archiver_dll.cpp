/*
 * Binds one archiver library lazily and forwards each call of the common interface to it. A call
 * goes through Bind to Function, which loads the module through Load, joins prefix and name, and
 * keeps the address in functions_. The wrappers then either call that address or return a fixed
 * result that the callers treat as failure. Paths and commands reach the library as byte strings,
 * and EntryName turns the names it reports back into wide text.
 */
#include "archivers/archiver_dll.h"

#include <cstring>
#include <utility>

#include "common/libraries.h"
#include "common/text.h"

namespace ArchiverDLL {

std::wstring EntryName(const INDIVIDUALINFO& info) {
  const size_t field = sizeof info.szFileName;
  // strnlen stops at the end of the field, because a name that fills it has no NUL. Then length
  // equals field, 513, and the text is cut to 512 bytes.
  const size_t length = strnlen(info.szFileName, field);
  const std::string_view bytes(info.szFileName, length);
  return text::FromAnsiMarked(length < field ? bytes : text::CutAnsi(bytes, field - 1));
}

namespace {

using CommandFunction = int(WINAPI*)(HWND, LPCSTR, LPSTR, DWORD);
using CheckFunction = BOOL(WINAPI*)(LPCSTR, int);
using CountFunction = int(WINAPI*)(LPCSTR);
using VersionFunction = WORD(WINAPI*)();
using OpenFunction = HARC(WINAPI*)(HWND, LPCSTR, DWORD);
using FindFirstFunction = int(WINAPI*)(HARC, LPCSTR, INDIVIDUALINFO*);
using FindNextFunction = int(WINAPI*)(HARC, INDIVIDUALINFO*);
using HandleFunction = int(WINAPI*)(HARC);

constexpr DWORD kOutputSize = 1024;

}  // namespace

Library::Library(std::wstring fileName, std::string prefix)
    : fileName_(std::move(fileName)), prefix_(std::move(prefix)) {}

// The addresses in functions_ point into this module, so they die with it; the class is not
// copyable, which keeps it to one release.
Library::~Library() {
  if (module_) FreeLibrary(module_);
}

// The attempt is remembered even when it fails, so a missing library is searched for once per
// Library object and a file added later goes unnoticed by it.
bool Library::Load() {
  if (!triedLoad_) {
    triedLoad_ = true;
    module_ = Libraries::LoadFound(fileName_);
  }
  return module_ != nullptr;
}

template <typename F>
F Library::Bind(const char* name) {
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Function(name)));
}

// The full export name is the prefix plus the name: "UnImp" and "GetOriginalSize" give
// "UnImpGetOriginalSize". A null address is cached too, so a missing function is also looked up
// once.
FARPROC Library::Function(const char* name) {
  if (!Load()) return nullptr;
  const std::string fullName = prefix_ + name;
  auto found = functions_.find(fullName);
  if (found == functions_.end()) {
    found = functions_.emplace(fullName, GetProcAddress(module_, fullName.c_str())).first;
  }
  return found->second;
}

// The empty name makes the prefix itself the export to call. When it is missing, `output` is left
// as it was.
int Library::Command(HWND owner, const std::string& commandLine, std::string* output) {
  auto function = Bind<CommandFunction>("");
  if (!function) return kCommandFailed;
  char buffer[kOutputSize] = {};
  const int result = function(owner, commandLine.c_str(), buffer, kOutputSize);
  if (output) {
    // Ends the text inside the buffer even if the library filled it to the last byte, so at most
    // 1023 bytes are copied.
    buffer[kOutputSize - 1] = '\0';
    *output = buffer;
  }
  return result;
}

int Library::CheckArchive(const std::string& path, int mode) {
  auto function = Bind<CheckFunction>("CheckArchive");
  return function ? function(path.c_str(), mode) : 0;
}

int Library::GetFileCount(const std::string& path) {
  auto function = Bind<CountFunction>("GetFileCount");
  return function ? function(path.c_str()) : -1;
}

WORD Library::GetVersion() {
  auto function = Bind<VersionFunction>("GetVersion");
  return function ? function() : 0;
}

WORD Library::GetSubVersion() {
  auto function = Bind<VersionFunction>("GetSubVersion");
  return function ? function() : 0;
}

HARC Library::OpenArchive(HWND owner, const std::string& path, DWORD mode) {
  auto function = Bind<OpenFunction>("OpenArchive");
  return function ? function(owner, path.c_str(), mode) : nullptr;
}

// When the function is missing, `info` stays unfilled; the caller must test the result before
// reading it.
int Library::FindFirst(HARC archive, const std::string& pattern, INDIVIDUALINFO* info) {
  auto function = Bind<FindFirstFunction>("FindFirst");
  return function ? function(archive, pattern.c_str(), info) : kFindEnd;
}

int Library::FindNext(HARC archive, INDIVIDUALINFO* info) {
  auto function = Bind<FindNextFunction>("FindNext");
  return function ? function(archive, info) : kFindEnd;
}

int Library::CloseArchive(HARC archive) {
  auto function = Bind<HandleFunction>("CloseArchive");
  return function ? function(archive) : -1;
}

int Library::GetOriginalSize(HARC archive) {
  auto function = Bind<HandleFunction>("GetOriginalSize");
  return function ? function(archive) : -1;
}

int Library::GetArcOriginalSize(HARC archive) {
  auto function = Bind<HandleFunction>("GetArcOriginalSize");
  return function ? function(archive) : -1;
}

}  // namespace ArchiverDLL
