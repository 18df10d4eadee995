// The pre-scan: every queued archive checked before the batch, the unusable ones logged in
// "Log.txt" and removed, the unpacked size compared with the free space of the target drive.
#include "main_window/prescan.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "archivers/archive_counts.h"
#include "archivers/archive_information.h"
#include "archivers/archive_types.h"
#include "main_window/extract_batch.h"
#include "main_window/status_panels.h"
#include "common/ansi_path.h"
#include "common/clock.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/free_space.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/text.h"

namespace PreScan {
namespace {

FreeSpaceQuery& Query() {
  static FreeSpaceQuery query;
  return query;
}

}  // namespace

FreeSpaceQuery OverrideFreeSpace(FreeSpaceQuery query) { return std::exchange(Query(), std::move(query)); }

Log::Log(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr)) {}

void Log::WriteLine(const std::wstring& line) {
  if (!file_) return;
  const std::string bytes = text::ToAnsi(line) + "\r\n";
  DWORD written = 0;
  WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring StartLine() { return L"...Extract Start on " + Clock::LocalNowText(); }

}  // namespace PreScan

namespace {

using ArchiveInformation::CheckStatus;

// A zip archive is checked with the library the batch will use, so that the pre-scan never removes
// one the batch could extract.
CheckStatus CheckZipForBatch(const std::wstring& path) {
  using ArchiveTypes::Archiver;
  const Archiver route = ArchiveTypes::BatchZipRoute();
  if (!ArchiveTypes::IsPresent(route)) return CheckStatus::LibraryMissing;
  ArchiverDLL::Library& library = ArchiveTypes::Library(route);
  const std::optional<std::string> ansiPath = text::ToAnsiExact(path);
  if (!ansiPath) return CheckStatus::Internal;  // CheckLogLineOf gives a form the code page holds
  if (route == Archiver::SevenZip32)
    return library.CheckArchive(*ansiPath, 0) == 1 ? CheckStatus::Ok : CheckStatus::Broken;
  if (library.GetVersion() < ArchiveInformation::kUnZip32Version) return CheckStatus::OldUnZip32;
  return library.CheckArchive(*ansiPath, 0) == 1 ? CheckStatus::Ok : CheckStatus::Internal;
}

CheckStatus CheckStatusOf(const std::wstring& path) {
  const ArchiveTypes::TypeRow* row = ArchiveTypes::FindType(Module5::GetExtension(path));
  if (row && row->archiver == ArchiveTypes::Archiver::UnZip32) return CheckZipForBatch(path);
  return ArchiveInformation::CheckArchiveByExt(path);
}

// The log line of a failed check; nothing for a usable archive.
std::optional<std::wstring> CheckLogLine(CheckStatus status, const std::wstring& path) {
  switch (status) {
    case CheckStatus::LibraryMissing: return path + L" : Archiver DLL is not Exist!";
    case CheckStatus::Broken: return path + L" is Abnormal Archive or Broken!";
    case CheckStatus::OldUnZip32: return L"UnZip32.DLL Version is low!";
    case CheckStatus::Password: return path + L" is protected by Password!(Yz1)";
    case CheckStatus::Unlisted: return path + L" is not Archive!";
    case CheckStatus::NotSelfExtractor: return path + L" is not Self-Extracter EXE File Or don't have DLL!";
    case CheckStatus::Internal: return path + L" : Internal Error.";
    case CheckStatus::Ok: break;
  }
  return std::nullopt;
}

// The log line of an archive the archivers cannot take; nothing for a usable one. Its path goes to
// them as it is or in its short form, never as a look-alike.
std::optional<std::wstring> CheckLogLineOf(const std::wstring& path) {
  const std::optional<std::wstring> usable = AnsiPath::Usable(path);
  if (!usable) return path + L" : Name cannot be passed to the archiver!";
  return CheckLogLine(CheckStatusOf(*usable), path);
}

double FreeSpace(const std::wstring& folder) {
  const PreScan::FreeSpaceQuery& query = PreScan::Query();
  return query ? query(folder) : Module1::GetDriveFreeSpace(folder);
}

}  // namespace

namespace PreScan {

Result Run(const std::vector<std::wstring>& entries, bool fixedTarget, const std::wstring& targetFolder,
           const std::wstring& logPath, ExtractBatch::Sink& sink) {
  Result result;
  const auto progress = [&](const wchar_t* text) {
    sink.Status(text);
    sink.Repaint();
  };
  {
    Log log(logPath);
    if (!log.IsOpen()) {
      // The checks still run; only their record is lost.
      sink.Message(L"ログファイル(Log.txt)に書き込めないため、チェックの結果は記録されません。",
                   MB_OK | MB_ICONEXCLAMATION);
    }
    const auto write = [&](const std::wstring& line) {
      log.WriteLine(line);
      result.logLines.push_back(line);
    };
    write(StartLine());
    progress(L"書庫のチェック中.");

    // A removed entry leaves the list and this copy together, and whatever moves into its place is
    // examined next.
    std::vector<std::wstring>& left = result.remaining;
    left = entries;
    const auto drop = [&](size_t i, const std::wstring& line) {
      write(line);
      sink.Removed(i);
      result.removed.push_back(left[i]);
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      ++result.errorCount;
    };

    for (size_t i = 0; i < left.size();) {
      if (FileSystem::PlainFileExists(left[i])) {
        ++i;
      } else {
        drop(i, left[i] + L" is not Exist!!");
      }
    }
    progress(L"書庫のチェック中..");

    for (size_t i = 0; i < left.size();) {
      if (sink.StopRequested()) break;  // the rest stays unchecked and unlogged: no batch follows
      const std::optional<std::wstring> line = CheckLogLineOf(left[i]);
      // A close during a console archiver's check gives the check up: its verdict is no verdict.
      if (sink.StopRequested()) break;
      if (line) {
        drop(i, *line);
      } else {
        ++i;
      }
    }
    progress(L"書庫のチェック中...");

    // After a stop the batch does not run: nothing more is asked of the archivers, and nothing logged.
    if (sink.StopRequested()) {
      sink.SizeStatus(L"");
    } else if (fixedTarget) {
      double total = 0;
      for (const std::wstring& entry : left) total += ArchiveInformation::GetArchiveOriginalSize(entry);
      try {
        if (FreeSpace(ExtractBatch::AbsolutePath(targetFolder)) <= total) {
          write(L"Disk Size Error");
          ++result.errorCount;
          result.diskTooSmall = true;
        }
      } catch (const tallowick::Failure&) {
        // No drive to ask (a missing drive, a path without one): the batch goes on unchecked.
      }
      result.sizeText = UnpackedSizeText(total);
      result.sizeText.insert(result.sizeText.size() - 5, L" ");  // "#,# Bytes"
      sink.SizeStatus(result.sizeText);
    } else {
      sink.SizeStatus(L"");
    }
    if (left.empty()) {
      result.sizeText.clear();
      sink.SizeStatus(L"");
      result.diskTooSmall = false;
    }
  }

  if (result.diskTooSmall || sink.StopRequested()) {
    result.goOn = false;
  } else if (result.errorCount >= 1) {
    const std::wstring question =
        L"エラーが" + std::to_wstring(result.errorCount) + L"あります。\r\n解凍を続行しますか？";
    result.goOn = sink.Message(question, MB_YESNO) == IDYES;
  }
  return result;
}

}  // namespace PreScan
