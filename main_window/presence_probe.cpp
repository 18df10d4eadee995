// Which archivers are installed: a probe at start-up, cached in "DllStatus.ini" for 30 days.
#include "main_window/presence_probe.h"

#include <windows.h>

#include <cwctype>
#include <iterator>
#include <optional>
#include <utility>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/settings_file.h"

namespace {

using Module4::kStatusFile;
namespace Components = DllStatus::Components;
// Files of an older format are rebuilt.
constexpr int kFormat = 128;
constexpr wchar_t kFormatText[] = L"128";
constexpr long long kCacheDays = 30;

enum class Where { SearchPath, ProgramFolder };

struct Component {
  DllStatus::Key key;
  const wchar_t* file;
  bool ProgramContext::*flag;
  Where where = Where::SearchPath;
  std::wstring ProgramContext::*folder = nullptr;  // the console programs' folders
  DllStatus::Key folderKey{};
};

// In the order of the probe.
// clang-format off
const Component kComponents[] = {
    {Components::Basp21, L"BASP21.DLL", &ProgramContext::IsBASP21},
    {Components::UnLha32, L"UnLHA32.DLL", &ProgramContext::IsUnLha32},
    {Components::UnZip32, L"UnZip32.DLL", &ProgramContext::IsUnZip32},
    {Components::Zip32J, L"Zip32J.DLL", &ProgramContext::IsZip32J},
    {Components::Zip32, L"Zip32.DLL", &ProgramContext::IsZip32},
    {Components::Cab32, L"Cab32.DLL", &ProgramContext::IsCab32},
    {Components::UnGCA32, L"UnGCA32.DLL", &ProgramContext::IsUnGCA32},
    {Components::UnRAR32, L"UnRAR32.DLL", &ProgramContext::IsUnRAR32},
    {Components::SevenZip32, L"7-zip32.DLL", &ProgramContext::Is7Zip32},
    {Components::Yz1, L"yz1.DLL", &ProgramContext::IsYz1},
    {Components::UnARJ32, L"unarj32j.DLL", &ProgramContext::IsUnARJ32},
    {Components::TAR32, L"tar32.DLL", &ProgramContext::IsTAR32},
    {Components::BGA32, L"bga32.DLL", &ProgramContext::IsBGA32},
    {Components::UnBEL32, L"unbel32.DLL", &ProgramContext::IsUnBEL32},
    {Components::UnIMP32, L"unimp32.DLL", &ProgramContext::IsUnIMP32},
    {Components::KTY32, L"kty32.DLL", &ProgramContext::IsKTY32},
    {Components::UnACEV2, L"unacev2.DLL", &ProgramContext::IsUnACEV2},
    {Components::UnACE32, L"unace32.DLL", &ProgramContext::IsUnACE32},
    {Components::Yz2DEC, L"yz2dec.exe", &ProgramContext::IsYz2DEC, Where::ProgramFolder, &ProgramContext::YZ2DECPath, Components::YZ2DECPath},
    {Components::Yz2ENC, L"yz2enc.exe", &ProgramContext::IsYz2ENC, Where::SearchPath, &ProgramContext::YZ2ENCPath, Components::YZ2ENCPath},
    {Components::RKEXE, L"rk.exe", &ProgramContext::IsRKEXE, Where::SearchPath, &ProgramContext::RKEXEPath, Components::RKEXEPath},
    {Components::Paqar32, L"paqar32.DLL", &ProgramContext::IsPaqar32},
    {Components::UnHki32, L"unhki32.DLL", &ProgramContext::IsUnHki32},
};
// clang-format on

PresenceProbe::FileSearch& Search() {
  static PresenceProbe::FileSearch search;
  return search;
}

bool SearchPath(const std::wstring& fileName, std::wstring& folder) {
  return Search() ? Search()(fileName, folder) : Module6::FindFileOnPath(fileName, folder);
}

// The status file counts with any attributes: the settings routines read it whenever it is there.
using FileSystem::FileExists;
// A component counts as a normal or read-only file, as a plain directory search finds it.
using FileSystem::PlainFileExists;

std::wstring DateSeparator() {
  wchar_t separator[8] = L"/";
  if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, 8)) return L"/";
  return separator;
}

std::wstring DateText(const SYSTEMTIME& date) {
  const std::wstring separator = DateSeparator();
  wchar_t text[32] = {};
  swprintf(text, 32, L"%04u%ls%02u%ls%02u", date.wYear, separator.c_str(), date.wMonth, separator.c_str(), date.wDay);
  return text;
}

// Days since 1601-01-01 of a valid calendar date.
std::optional<long long> DayNumber(WORD year, WORD month, WORD day) {
  SYSTEMTIME date{};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  FILETIME time{};
  if (!SystemTimeToFileTime(&date, &time)) return std::nullopt;
  const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<long long>(ticks / 864000000000ULL);
}

// A cached date: year, month and day as numbers, parted by characters that are no digits (the
// separator of whatever locale wrote it). nullopt when it is no date.
std::optional<long long> CachedDay(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return std::nullopt;
  const std::wstring trimmed = text.substr(first, text.find_last_not_of(L' ') - first + 1);
  unsigned parts[3] = {};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      const size_t separator = at;
      while (at < trimmed.size() && !std::iswdigit(trimmed[at])) ++at;
      if (at == separator) return std::nullopt;
    }
    const size_t start = at;
    while (at < trimmed.size() && std::iswdigit(trimmed[at]) && at - start < 4) {
      parts[i] = parts[i] * 10 + static_cast<unsigned>(trimmed[at] - L'0');
      ++at;
    }
    const size_t digits = at - start;
    if (digits == 0 || (i == 0 ? digits != 4 : digits > 2)) return std::nullopt;
  }
  if (at != trimmed.size()) return std::nullopt;
  return DayNumber(static_cast<WORD>(parts[0]), static_cast<WORD>(parts[1]), static_cast<WORD>(parts[2]));
}

std::optional<bool> TruthValue(const std::wstring& text) {
  if (_wcsicmp(text.c_str(), L"True") == 0) return true;
  if (_wcsicmp(text.c_str(), L"False") == 0) return false;
  return std::nullopt;
}

// Deletes a cache that is too old or of an older format. False when its date does not read.
bool DropStaleCache(const std::wstring& path) {
  const std::optional<long long> written = CachedDay(Module4::ReadStatusText(DllStatus::WriteDay));
  if (!written) return false;
  const SYSTEMTIME now = Clock::LocalNow();
  const std::optional<long long> today = DayNumber(now.wYear, now.wMonth, now.wDay);
  if (today && *today - *written > kCacheDays) DeleteFileW(path.c_str());
  if (FileExists(path) && Module4::ReadStatusInt(DllStatus::Version) < kFormat) DeleteFileW(path.c_str());
  return true;
}

// Sets the flags and folders the cache holds, in the cache's order. False at the first flag that
// does not read; the flags read before it keep their values.
bool ReadCache(ProgramContext& form) {
  const size_t count = std::size(kComponents);
  size_t nextFolder = 0;
  for (size_t i = 0; i < count; ++i) {
    const Component& c = kComponents[i];
    const std::optional<bool> present = TruthValue(Module4::ReadStatusText(c.key));
    if (!present) return false;
    form.*c.flag = *present;
    // The folders follow the flags of YZ2ENC (both yz2 folders) and of RKEXE.
    if (c.flag == &ProgramContext::IsYz2ENC || c.flag == &ProgramContext::IsRKEXE) {
      for (; nextFolder <= i; ++nextFolder) {
        const Component& owner = kComponents[nextFolder];
        if (owner.folder) form.*owner.folder = Module4::ReadStatusPath(owner.folderKey);
      }
    }
  }
  return true;
}

// A console program the program starts, cached as present, counts only where its cached folder is
// named in full and the program is there: an empty or relative folder would have it found by the
// platform's search, which takes the current folder first. Otherwise it is looked for again.
void DropUnusableFolders(ProgramContext& form) {
  for (const Component& c : kComponents) {
    const bool started = c.flag == &ProgramContext::IsRKEXE || c.flag == &ProgramContext::IsYz2DEC;
    if (!started || !(form.*c.flag)) continue;
    const std::wstring& folder = form.*c.folder;
    if (!FileSystem::IsFullPath(folder) || !FileExists(folder + c.file)) form.*c.flag = false;
  }
}

// The libraries the program loads itself: all but the mail component, which the platform creates by
// its registered name, and the console programs.
bool IsLoadedLibrary(const Component& c) { return !c.folder && c.flag != &ProgramContext::IsBASP21; }

}  // namespace

namespace PresenceProbe {

FileSearch OverrideFileSearch(FileSearch search) { return std::exchange(Search(), std::move(search)); }

bool Load(ProgramContext& context) {
  for (const Component& c : kComponents) context.*c.flag = false;
  context.IsYz2 = false;  // no library serves YZ2; never probed

  const std::wstring& MyPath = context.MyPath;
  const std::wstring path = MyPath + kStatusFile;
  bool readable = true;
  if (FileExists(path)) {
    readable = DropStaleCache(path);
    if (readable && FileExists(path)) readable = ReadCache(context);
    if (readable) DropUnusableFolders(context);
  }
  if (!readable) {
    // Written by a program that knew other components: rebuilt at the next start.
    DeleteFileW(path.c_str());
    return false;
  }

  bool probed = false;
  for (const Component& c : kComponents) {
    // A library cached as present is looked for all the same: it is loaded from where the search
    // finds it, so one that has gone, or that only the current folder holds, is absent.
    const bool cached = context.*c.flag;
    if (cached && !IsLoadedLibrary(c)) continue;
    std::wstring folder;
    bool found = false;
    if (c.where == Where::ProgramFolder) {
      found = PlainFileExists(MyPath + c.file);
      if (found) folder = MyPath;
    } else {
      found = SearchPath(c.file, folder);
    }
    if (cached && found) continue;  // as the cache says
    context.*c.flag = found;
    if (c.folder && found) context.*c.folder = folder;
    Module4::WriteStatus(c.key, found ? L"True" : L"False");
    if (c.folder) Module4::WriteStatus(c.folderKey, context.*c.folder);
    probed = true;
  }
  if (probed) Module4::WriteStatus(DllStatus::WriteDay, DateText(Clock::LocalNow()));
  Module4::WriteStatus(DllStatus::Version, kFormatText);
  return true;
}

}  // namespace PresenceProbe

