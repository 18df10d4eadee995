#include "common/free_space.h"

#include <windows.h>

#include "common/failure.h"
#include "common/text.h"

namespace Module1 {
namespace {

// The drive part of a path: "C:" or "\\server\share"; "" when it has none.
std::wstring DriveName(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':' && IsCharAlphaW(path[0])) return path.substr(0, 2);
  if (path.starts_with(L"\\\\")) {
    const size_t serverEnd = path.find(L'\\', 2);
    if (serverEnd == std::wstring::npos || serverEnd == 2 || serverEnd + 1 >= path.size()) return L"";
    return path.substr(0, path.find(L'\\', serverEnd + 1));
  }
  return L"";
}

// Restores the thread's error mode on every path.
class QuietCriticalErrors {
 public:
  QuietCriticalErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
  ~QuietCriticalErrors() { SetThreadErrorMode(previous_, nullptr); }
  QuietCriticalErrors(const QuietCriticalErrors&) = delete;
  QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;

 private:
  DWORD previous_ = 0;
};

}  // namespace

double GetDriveFreeSpace(const std::wstring& path) {
  const std::wstring drive = DriveName(path);
  if (drive.empty()) {
    throw tallowick::Failure(tallowick::FailureKind::InvalidArgument, "no drive in the path " + text::ToAnsi(path));
  }
  ULARGE_INTEGER available{};
  DWORD error = ERROR_SUCCESS;
  {
    // A drive without its medium fails here rather than asking the user to insert one.
    QuietCriticalErrors quiet;
    if (!GetDiskFreeSpaceExW((drive + L"\\").c_str(), &available, nullptr, nullptr)) error = GetLastError();
  }
  if (error != ERROR_SUCCESS) {
    throw tallowick::Failure(tallowick::FailureKind::FileSystem,
                             "the drive " + text::ToAnsi(drive) + " is not available", error);
  }
  return static_cast<double>(available.QuadPart);
}

}  // namespace Module1
