/*
 * Builds a version list from one table that pairs a display name, a presence flag, a library and a
 * way of asking. Rows walks the table in order with "Not Installed" as the starting text; a set
 * flag sends the row either to a console archiver's adapter or to LibraryVersion, which loads the
 * library and turns the number it reports into text. Nothing is kept here between calls, so the
 * libraries are loaded again for a second list.
 */
#include "settings/library_versions.h"

#include <iterator>

#include "archivers/archive_types.h"
#include "archivers/archiver_dll.h"
#include "archivers/rk_adapter.h"
#include "archivers/yz2_adapter.h"
#include "common/program_context.h"

namespace LibraryVersions {
namespace {

using ArchiveTypes::Archiver;

constexpr wchar_t kNotInstalled[] = L"Not Installed";
constexpr wchar_t kInstalled[] = L"Installed";

// Decides how a row gets its text: the first four values are answered from a loaded library, the
// last two by running a tool.
enum class Shown {
  Version,        // V(GetVersion)
  VersionAndSub,  // V(GetVersion) "." V(GetSubVersion)
  KtySub,         // the sub-version alone, one decimal
  LoadsOnly,      // "Installed" when the library loads
  Yz2Tool,        // yz2dec.exe's own text
  RkTool,         // rk.exe's own text
};

struct RowRule {
  const wchar_t* name;
  // A pointer to member lets each row name its own bool of ProgramContext; Rows reads it with
  // flags.*rule.flag.
  bool ProgramContext::*flag;
  Archiver library;  // the file loaded for the row (None for the console archivers)
  Shown shown;
};

// ZIP32.DLL follows the ZIP32J flag and library: the two come as a pair, and only ZIP32J answers.
const RowRule kRows[] = {
    {L"UNLHA32.DLL", &ProgramContext::IsUnLha32, Archiver::UnLha32, Shown::VersionAndSub},
    {L"UNZIP32.DLL", &ProgramContext::IsUnZip32, Archiver::UnZip32, Shown::Version},
    {L"ZIP32J.DLL", &ProgramContext::IsZip32J, Archiver::Zip32J, Shown::Version},
    {L"ZIP32.DLL", &ProgramContext::IsZip32J, Archiver::Zip32J, Shown::LoadsOnly},
    {L"CAB32.DLL", &ProgramContext::IsCab32, Archiver::Cab32, Shown::Version},
    {L"UNGCA32.DLL", &ProgramContext::IsUnGCA32, Archiver::UnGCA32, Shown::Version},
    {L"UNRAR32.DLL", &ProgramContext::IsUnRAR32, Archiver::UnRAR32, Shown::Version},
    {L"7-ZIP32.DLL", &ProgramContext::Is7Zip32, Archiver::SevenZip32, Shown::VersionAndSub},
    {L"YZ1.DLL", &ProgramContext::IsYz1, Archiver::Yz1, Shown::Version},
    {L"UNARJ32.DLL", &ProgramContext::IsUnARJ32, Archiver::UnArj32J, Shown::VersionAndSub},
    {L"TAR32.DLL", &ProgramContext::IsTAR32, Archiver::Tar32, Shown::Version},
    {L"BGA32.DLL", &ProgramContext::IsBGA32, Archiver::Bga32, Shown::Version},
    {L"UNBEL32.DLL", &ProgramContext::IsUnBEL32, Archiver::UnBel32, Shown::Version},
    {L"UNIMP32.DLL", &ProgramContext::IsUnIMP32, Archiver::UnImp32, Shown::VersionAndSub},
    {L"UNHKI32.DLL", &ProgramContext::IsUnHki32, Archiver::UnHki32, Shown::VersionAndSub},
    {L"KTY32.DLL", &ProgramContext::IsKTY32, Archiver::Kty32, Shown::KtySub},
    {L"PAQAR32.DLL", &ProgramContext::IsPaqar32, Archiver::Paqar32, Shown::VersionAndSub},
    {L"UNACE32.DLL", &ProgramContext::IsUnACE32, Archiver::UnAce32, Shown::VersionAndSub},
    {L"UNACEV2.DLL", &ProgramContext::IsUnACEV2, Archiver::UnAceV2, Shown::LoadsOnly},
    {L"YZ2DEC.EXE", &ProgramContext::IsYz2DEC, Archiver::None, Shown::Yz2Tool},
    {L"RK.EXE", &ProgramContext::IsRKEXE, Archiver::None, Shown::RkTool},
};

std::wstring TwoDigits(unsigned value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

std::wstring LibraryVersion(const RowRule& rule, const std::wstring& folder) {
  const ArchiveTypes::ArchiverInfo& info = ArchiveTypes::Info(rule.library);
  // A library of its own for this reading, freed again at the end: the window asks once per opening.
  ArchiverDLL::Library library(folder + info.fileName, info.prefix);
  // Has to come before the switch: the version calls need a loaded library, and for a LoadsOnly
  // row the outcome of this call is the whole answer.
  if (!library.Load()) return kNotInstalled;
  switch (rule.shown) {
    case Shown::Version: return VersionText(library.GetVersion());
    case Shown::VersionAndSub: {
      const std::wstring version = VersionText(library.GetVersion());
      return version + L"." + VersionText(library.GetSubVersion());
    }
    case Shown::KtySub: return KtyVersionText(library.GetSubVersion());
    // LoadsOnly rows end here. A new Shown value without a case of its own would read "Installed"
    // too.
    default: return kInstalled;
  }
}

}  // namespace

// The remainder is padded to two digits, so 205 reads "2.05" and not "2.5".
std::wstring VersionText(WORD value) { return std::to_wstring(value / 100u) + L"." + TwoDigits(value % 100u); }

// Rounding comes before the split, so a carry reaches the whole part: 125 gives 13 tenths, "1.3",
// and 996 gives 100 tenths, "10.0".
std::wstring KtyVersionText(WORD subVersion) {
  // Tenths, the half rounded up as the number pattern rounds it.
  const unsigned tenths = (subVersion + 5u) / 10u;
  return std::to_wstring(tenths / 10u) + L"." + std::to_wstring(tenths % 10u);
}

std::vector<Row> Rows(const ProgramContext& flags, const std::wstring& libraryFolder) {
  std::vector<Row> rows;
  rows.reserve(std::size(kRows));
  for (const RowRule& rule : kRows) {
    std::wstring version = kNotInstalled;
    if (flags.*rule.flag) {
      // The tool rows hold Archiver::None, so they must be turned aside before LibraryVersion
      // looks up a file to load.
      if (rule.shown == Shown::Yz2Tool) {
        version = ArchiverEXE_YZ2::GetYz2DecVersion();
      } else if (rule.shown == Shown::RkTool) {
        version = ArchiverEXE_RK::GetRkVersion();
      } else {
        version = LibraryVersion(rule, libraryFolder);
      }
    }
    rows.push_back({rule.name, std::move(version)});
  }
  return rows;
}

}  // namespace LibraryVersions
