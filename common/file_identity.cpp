/*
 * Opens files and folders and reads what identifies them through the handle. Functions given a
 * path open it for the one query and close it on return; those given a handle leave it open. A
 * failed open or query comes back as an empty result, never as a partly filled state.
 */
#include "common/file_identity.h"

#include <winternl.h>

namespace FileIdentity {

namespace {

// Others may go on reading, writing, renaming or deleting the file while it is held open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

win::FileHandle Open(const std::wstring& path, DWORD access, DWORD flags) {
  // Without the backup flag CreateFileW refuses to open a folder.
  return win::FileHandle(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

// The state, and whether it is a folder. Without `times` its last write and change time are not
// read (each query is a trip to the file system), and stay 0.
std::optional<Found> Read(HANDLE file, bool times) {
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  const std::optional<long long> index = IndexOf(file);
  if (!index || !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
      (times && !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic))))
    return std::nullopt;
  return Found{State{*index, standard.EndOfFile.QuadPart, basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart},
               standard.Directory != FALSE};
}

}  // namespace

win::FileHandle OpenItself(const std::wstring& path, DWORD access) {
  // With this flag a link is opened itself; the other opens here pass 0 and land on its target.
  return Open(path, access, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<long long> IndexOf(HANDLE file) {
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  if (!NT_SUCCESS(NtQueryInformationFile(file, &status, &internal, sizeof(internal), FileInternalInformation)))
    return std::nullopt;
  return internal.IndexNumber.QuadPart;
}

std::optional<State> StateOf(HANDLE file) {
  const std::optional<Found> found = Read(file, true);
  return found ? std::optional<State>(found->state) : std::nullopt;
}

std::optional<Found> Reached(const std::wstring& path, bool times) {
  // Asking for attributes alone succeeds even where another program holds the file without sharing
  // it.
  const win::FileHandle file = Open(path, FILE_READ_ATTRIBUTES, 0);
  return file ? Read(file.Get(), times) : std::nullopt;
}

std::optional<DWORD> VolumeAt(const std::wstring& path) {
  const win::FileHandle file = Open(path, FILE_READ_ATTRIBUTES, 0);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
  return information.dwVolumeSerialNumber;
}

}  // namespace FileIdentity
