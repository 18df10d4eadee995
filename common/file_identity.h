// A file as the batch reads it to know it again: its index on its volume, size, last write and
// change time. What is compared is the file, not its name: two names (short forms, links, hard
// links) of one file have one index, and a write that left the name as it was moves the times.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "common/handles.h"

namespace FileIdentity {

struct State {
  long long index = 0;
  long long size = 0;
  long long lastWrite = 0;
  long long changeTime = 0;  // the platform's own: any write moves it, and no archiver sets it back

  bool operator==(const State&) const = default;
};

// What is at a path: its state, and whether it is a folder.
struct Found {
  State state;
  bool folder = false;
};

// The file or folder at `path` itself, never what a link there points to.
win::FileHandle OpenItself(const std::wstring& path, DWORD access);

// The index of an open file or folder on its volume; nothing when it cannot be read.
std::optional<long long> IndexOf(HANDLE file);

// The state of an open file or folder; nothing when it cannot be read.
std::optional<State> StateOf(HANDLE file);

// What a reader of `path` reaches, links followed as the archivers follow them; nothing when nothing
// is there or it cannot be read. Without `times` the state's last write and change time are left 0:
// enough for its index, size and kind, at less cost.
std::optional<Found> Reached(const std::wstring& path, bool times = true);

// The serial number of the volume that holds what a reader of `path` reaches. Asked only where two
// indexes meet: the query costs more than the rest of an archive's own work under Wine.
std::optional<DWORD> VolumeAt(const std::wstring& path);

}  // namespace FileIdentity
