/*
 * Wraps the platform's path and file calls so that a refusal shows in the return value: false,
 * nothing, or the path as it came. Comparing paths rests on resolving both to full form first.
 * Reading a whole file opens it and leaves the loop to the reader of open handles, while removing
 * a folder recurses and empties it from the bottom up.
 */
#include "common/file_system.h"

#include <windows.h>

#include "common/handles.h"

namespace FileSystem {

std::wstring RunningProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path returns the full buffer size, so only a smaller length is complete. The
    // buffer grows from 260 to 520, then 1040 characters, and so on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path;
}

bool IsFullPath(const std::wstring& path) {
  // "C:\" passes with exactly three characters; "C:x" does not, being relative to the current
  // folder of drive C.
  return (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') || path.starts_with(L"\\\\");
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PlainFileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // The size asked for includes the NUL, the length now returned does not; reaching it means the
  // result no longer fitted.
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

bool LiesUnder(const std::wstring& path, const std::wstring& folder) {
  std::wstring base = FileSystem::FullPath(folder);
  while (!base.empty() && base.back() == L'\\') base.pop_back();
  const std::wstring full = FileSystem::FullPath(path);
  // The backslash must stand right after the base. With base "C:\out" (6 characters), "C:\out2\a"
  // has "2" at index 6 and fails, as does the folder itself, which is too short.
  if (base.empty() || full.size() <= base.size() + 1 || full[base.size()] != L'\\') return false;
  return CompareStringOrdinal(full.c_str(), static_cast<int>(base.size()), base.c_str(), static_cast<int>(base.size()),
                              TRUE) == CSTR_EQUAL;
}

bool DeleteFolderTree(const std::wstring& folder) {
  std::wstring base = folder;
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  // A read-only folder cannot be removed, so the attribute goes first.
  SetFileAttributesW(base.c_str(), FILE_ATTRIBUTE_NORMAL);
  const DWORD attributes = GetFileAttributesW(base.c_str());
  // For a link the walk is skipped and RemoveDirectoryW below takes away the link alone.
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW entry;
    win::FindHandle find(FindFirstFileW((base + L"\\*").c_str(), &entry));
    if (find) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = base + L"\\" + name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          // The result can be ignored: whatever stays behind makes removing the parent fail, and
          // that is what the caller gets.
          DeleteFolderTree(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(find.Get(), &entry));
    }
  }
  return RemoveDirectoryW(base.c_str()) != FALSE;
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  win::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  // Creating the file has already emptied it, so no bytes means nothing left to do. A short write
  // counts as failure.
  return bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size());
}

std::optional<std::string> ReadToEnd(HANDLE file) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) return std::nullopt;
    // A successful read of zero bytes marks the end of the file; a shorter block than asked for
    // does not.
    if (read == 0) return bytes;
    bytes.append(buffer, read);
  }
}

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  win::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  return ReadToEnd(file.Get());
}

}  // namespace FileSystem
