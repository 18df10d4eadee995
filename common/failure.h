// The one exception type of the program: a failure that a routine hands to its caller.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace tallowick {

enum class FailureKind {
  InvalidArgument,  // the text handed in cannot be used (no extension, no drive part, ...)
  FileSystem,       // the platform refused a file, folder or drive operation
};

class Failure : public std::runtime_error {
 public:
  // `code` is the platform's error code when there is one (GetLastError), otherwise 0.
  Failure(FailureKind kind, const std::string& what, DWORD code = 0)
      : std::runtime_error(what), kind_(kind), code_(code) {}

  FailureKind Kind() const noexcept { return kind_; }
  DWORD Code() const noexcept { return code_; }

 private:
  FailureKind kind_;
  DWORD code_;
};

}  // namespace tallowick
