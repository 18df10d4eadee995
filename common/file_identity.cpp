#include "common/file_identity.h"

#include <winternl.h>

namespace FileIdentity {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

win::FileHandle Open(const std::wstring& path, DWORD access, DWORD flags) {
  return win::FileHandle(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

}  // namespace

win::FileHandle OpenItself(const std::wstring& path, DWORD access) {
  return Open(path, access, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<State> StateOf(HANDLE file) {
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  if (!NT_SUCCESS(NtQueryInformationFile(file, &status, &internal, sizeof(internal), FileInternalInformation)) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
    return std::nullopt;
  return State{internal.IndexNumber.QuadPart, standard.EndOfFile.QuadPart, basic.LastWriteTime.QuadPart,
               basic.ChangeTime.QuadPart};
}

std::optional<Found> Reached(const std::wstring& path) {
  const win::FileHandle file = Open(path, FILE_READ_ATTRIBUTES, 0);
  if (!file) return std::nullopt;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof(basic))) return std::nullopt;
  const std::optional<State> state = StateOf(file.Get());
  if (!state) return std::nullopt;
  return Found{*state, (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

std::optional<DWORD> VolumeOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
  return information.dwVolumeSerialNumber;
}

std::optional<DWORD> VolumeAt(const std::wstring& path) {
  const win::FileHandle file = Open(path, FILE_READ_ATTRIBUTES, 0);
  return file ? VolumeOf(file.Get()) : std::nullopt;
}

}  // namespace FileIdentity
