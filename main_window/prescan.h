// The pre-scan as a plain function over the queued paths (Form1::PreScanArchives feeds it from
// List1), and its replaceable free-space query.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/handles.h"

namespace ExtractBatch {
class Sink;
}

namespace PreScan {

struct Result {
  bool goOn = true;           // the batch may run
  int32_t errorCount = 0;     // entries removed, and 1 for a target drive too small
  bool diskTooSmall = false;  // a stop without a question
  std::vector<std::wstring> remaining;
  std::vector<std::wstring> removed;   // in the order they left
  std::vector<std::wstring> logLines;  // this pre-scan's block, start line first, written or not
  std::wstring sizeText;               // status panel 3 at the end
};

// Checks `entries`, logs the unusable ones into the log at `logPath` (appended to), compares their
// unpacked size with the free space of `targetFolder`'s drive when the target is fixed, and asks
// whether to go on when it found errors. Every removal is told to the sink as it happens.
Result Run(const std::vector<std::wstring>& entries, bool fixedTarget, const std::wstring& targetFolder,
           const std::wstring& logPath, ExtractBatch::Sink& sink);

// "Log.txt": appended to, never shortened; ANSI lines ended by CR LF. The pre-scan writes its block,
// the batch its lines after it.
class Log {
 public:
  explicit Log(const std::wstring& path);
  bool IsOpen() const { return static_cast<bool>(file_); }
  void WriteLine(const std::wstring& line);

 private:
  win::FileHandle file_;
};

// The line that begins a block of the log: "...Extract Start on " and the date and time now.
std::wstring StartLine();

// The bytes available on the drive that holds a folder; throws tallowick::Failure when it cannot
// be asked. The program uses Module1::GetDriveFreeSpace.
using FreeSpaceQuery = std::function<double(const std::wstring& folder)>;

// Tests decide what a drive holds (an empty query restores the platform's). Returns the previous one.
FreeSpaceQuery OverrideFreeSpace(FreeSpaceQuery query);

}  // namespace PreScan
