/*
 * Ties file extensions and self-extractor type codes to the archivers that handle them, and hands
 * out the bound library of each archiver. One constant table describes the archivers; a second
 * one, of type rows, says which archiver serves which extensions and in which modes. A caller
 * looks up a row, tests IsPresent for its archiver and then asks Library for the functions. Zip is
 * the exception: its row names UNZIP32, and ZipRoute decides by a setting, or by a value held for
 * a while, whether 7-ZIP32 takes its place.
 */
#include "archivers/archive_types.h"

#include <array>
#include <memory>
#include <utility>

#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"

namespace ArchiveTypes {
namespace {

// Open modes shared by the type rows; a row without one is opened with mode 0 by
// SumLibraryEntries.
constexpr unsigned kOpenDefault = 0x400000;
constexpr unsigned kOpenBare = 0x200;

// The batch's switches of the libraries it drives through their command function.
constexpr ExtractSwitches kLzh{L"e ", L"x ", L"-c1 -m1 -y1 ", L"-c0 -m0 ", L"-jf0 ", L""};
constexpr ExtractSwitches kUnZip{L"-x -j ", L"-x ", L"-o ", L"", L"-s -V -i -C -qq ", L""};
constexpr ExtractSwitches kSevenZip{L"e ", L"x ", L"-y ", L"", L"", L""};
constexpr ExtractSwitches kCab{L"-x -j ", L"-x ", L"-o ", L"", L"", L""};
constexpr ExtractSwitches kGca{L"e -xx0 ", L"e -xx1 ", L"-yx0 ", L"-yx1 ", L"-sx1 ", L""};
constexpr ExtractSwitches kRar{L"-e ", L"-x ", L"-y -o ", L"", L"", L""};
constexpr ExtractSwitches kYz1{L"x -x0 ", L"x -x1 ", L"-y1 ", L"-y2 ", L"", L""};
constexpr ExtractSwitches kArj{L"e ", L"x ", L"-y- ", L"", L"", L""};
constexpr ExtractSwitches kBga{L"x -a -j ", L"x -a ", L"-o ", L"", L"", L""};
constexpr ExtractSwitches kImp{L"e -a -r ", L"x -a -r ", L"-c0 -y ", L"-c2 ", L"", L" *"};
constexpr ExtractSwitches kHki{L"e ", L"x ", L"-ga0 ", L"-ga1 ", L"", L" *.*"};
// The fifth text is null, where the other sets have a text or an empty string, so a reader has to
// test it before building a string from it.
constexpr ExtractSwitches kKty{L"e ", L"x ", L"c3 ", L"c0 q ", nullptr, L""};
constexpr ExtractSwitches kUnace{L"e ", L"x ", L"-y0 ", L"-y0 ", L"", L""};

using Flags = ProgramContext;

// Row i is the archiver of value i: Info() indexes the table by the enumeration.
constexpr std::array<ArchiverInfo, static_cast<size_t>(Archiver::Count)> kArchivers = {{
    {Archiver::None, L"", "", nullptr, nullptr},
    {Archiver::UnLha32, L"UNLHA32.DLL", "Unlha", &Flags::IsUnLha32, &kLzh},
    {Archiver::UnZip32, L"UNZIP32.DLL", "UnZip", &Flags::IsUnZip32, &kUnZip},
    {Archiver::Zip32J, L"ZIP32J.DLL", "Zip", &Flags::IsZip32J, nullptr},
    {Archiver::Zip32, L"ZIP32.DLL", "", &Flags::IsZip32, nullptr},
    {Archiver::Cab32, L"CAB32.DLL", "Cab", &Flags::IsCab32, &kCab},
    {Archiver::UnGCA32, L"UNGCA32.DLL", "UnGCA", &Flags::IsUnGCA32, &kGca},
    {Archiver::UnRAR32, L"UNRAR32.DLL", "Unrar", &Flags::IsUnRAR32, &kRar},
    {Archiver::SevenZip32, L"7-ZIP32.DLL", "SevenZip", &Flags::Is7Zip32, &kSevenZip},
    {Archiver::Yz1, L"YZ1.DLL", "Yz1", &Flags::IsYz1, &kYz1},
    {Archiver::UnArj32J, L"UNARJ32J.DLL", "Unarj", &Flags::IsUnARJ32, &kArj},
    {Archiver::UnArj32, L"UNARJ32.DLL", "Unarj", &Flags::IsUnARJ32, nullptr},
    {Archiver::Tar32, L"TAR32.DLL", "Tar", &Flags::IsTAR32, nullptr},
    {Archiver::Bga32, L"BGA32.DLL", "Bga", &Flags::IsBGA32, &kBga},
    {Archiver::UnBel32, L"UNBEL32.DLL", "Unbel", &Flags::IsUnBEL32, nullptr},
    {Archiver::UnImp32, L"UNIMP32.DLL", "UnImp", &Flags::IsUnIMP32, &kImp},
    {Archiver::Kty32, L"KTY32.DLL", "Kty", &Flags::IsKTY32, &kKty},
    {Archiver::UnAce32, L"UNACE32.DLL", "Unace", &Flags::IsUnACE32, &kUnace},
    {Archiver::UnAceV2, L"UnACEv2.dll", "", &Flags::IsUnACEV2, nullptr},
    {Archiver::Paqar32, L"PAQAR32.DLL", "Paqar", &Flags::IsPaqar32, nullptr},
    {Archiver::UnHki32, L"UNHKI32.DLL", "UnHki", &Flags::IsUnHki32, &kHki},
    {Archiver::Yz2Dec, L"yz2dec.exe", "", &Flags::IsYz2DEC, nullptr},
    {Archiver::RkExe, L"rk.exe", "", &Flags::IsRKEXE, nullptr},
}};

// Evaluated at compile time, so a row put in the wrong place stops the build instead of giving
// Info another archiver's file name and prefix.
constexpr bool RowsFollowTheEnumeration() {
  for (size_t i = 0; i < kArchivers.size(); ++i) {
    if (kArchivers[i].id != static_cast<Archiver>(i)) return false;
  }
  return true;
}
static_assert(RowsFollowTheEnumeration(), "row i of kArchivers must be the archiver of value i");

}  // namespace

// The rows of the type table. lha and ard are extraction names only and stand in no row.
const std::vector<TypeRow>& TypeRows() {
  // Row order matters to GetSfxArchiveType: it probes from top to bottom and the last accepting
  // row wins, so moving a row can change the type of a program that two archivers accept. The
  // lookups below return pointers into this vector, which therefore has to stay static and
  // unchanged. They find only extensions written in lower case and codes written in upper case.
  static const std::vector<TypeRow> rows = {
      {{L"lzh"}, Archiver::UnLha32, 0, 0, kOpenDefault, kOpenDefault, L"LZH", L"LZH", true},
      {{L"zip"}, Archiver::UnZip32, 0, 0, kOpenDefault, kOpenDefault, L"ZIP", L"ZIP", true},
      {{L"cab"}, Archiver::Cab32, 0, 0, kOpenDefault, kOpenDefault, L"CAB", L"CAB", true},
      {{L"gca"}, Archiver::UnGCA32, 16, 8, kOpenDefault, kOpenDefault, L"GCA", L"GCA", true},
      {{L"rar"}, Archiver::UnRAR32, 0, 0, kOpenDefault, kOpenDefault, L"RAR", L"RAR", true},
      {{L"7z"}, Archiver::SevenZip32, 0, 0, kOpenDefault, kOpenDefault, L"SevenZip", L"7Z", true},
      {{L"yz1"}, Archiver::Yz1, 16, 16, kOpenDefault, kOpenDefault, L"YZ1", L"YZ1", true},
      {{L"yz2", L"yz2a6"}, Archiver::Yz2Dec, 0, std::nullopt, std::nullopt, 0, L"YZ2", nullptr, false},
      {{L"arj"}, Archiver::UnArj32J, 0, 0, kOpenDefault, kOpenDefault, L"ARJ", L"ARJ", false},
      {{L"tar"}, Archiver::Tar32, 0, 0, kOpenDefault, kOpenDefault, L"TAR", L"TAR", false},
      {{L"gz", L"z", L"bz2"}, Archiver::Tar32, 0, 0, kOpenDefault, kOpenDefault, L"", nullptr, false},
      {{L"bza", L"gza"}, Archiver::Bga32, 1, 1, kOpenBare, kOpenBare, L"", L"BGA", false},
      {{L"bel"}, Archiver::UnBel32, 0, std::nullopt, kOpenBare, kOpenBare, L"BEL", nullptr, false},
      {{L"imp"}, Archiver::UnImp32, 0, 0, kOpenBare, kOpenBare, L"IMP", L"IMP", true},
      {{L"kty"}, Archiver::Kty32, 0, std::nullopt, 0, 0, L"KTY", nullptr, false},
      {{L"ace"}, Archiver::UnAce32, 0, 0, 0, 0, L"ACE", L"ACE", true},
      {{L"rk"}, Archiver::RkExe, 0, 0, std::nullopt, 0, L"RK", L"RK", true},
      {{L"pqa"}, Archiver::Paqar32, 0, 0, std::nullopt, 0, L"Paqar", L"PQA", false},
      {{L"hki"}, Archiver::UnHki32, 0, 0, 0, kOpenBare, L"HKI", L"HKI", false},
      {{L"bh"}, Archiver::None, 0, std::nullopt, std::nullopt, 0, L"BH", nullptr, false},
  };
  return rows;
}

namespace {

using text::Lower;
using text::Upper;

}  // namespace

// at() throws std::out_of_range for Count or a value beyond it.
const ArchiverInfo& Info(Archiver archiver) { return kArchivers.at(static_cast<size_t>(archiver)); }

bool IsPresent(Archiver archiver) {
  const ArchiverInfo& info = Info(archiver);
  // None has no flag and is never present. UnArj32J and UnArj32 share one flag, so the answer does
  // not tell which of the two was found.
  return info.presenceFlag && programContext().*info.presenceFlag;
}

// Creates the wrapper at the first request and keeps it for the run, so the returned reference
// stays valid. Presence is not tested here.
ArchiverDLL::Library& Library(Archiver archiver) {
  static std::array<std::unique_ptr<ArchiverDLL::Library>, kArchivers.size()> bound;
  auto& library = bound[static_cast<size_t>(archiver)];
  if (!library) library = std::make_unique<ArchiverDLL::Library>(Info(archiver).fileName, Info(archiver).prefix);
  return *library;
}

// Ignores case and takes the extension without its dot: "GZA" finds the row of bza and gza. Null
// means that no row lists it.
const TypeRow* FindType(const std::wstring& extension) {
  const std::wstring lower = Lower(extension);
  for (const TypeRow& row : TypeRows()) {
    for (const wchar_t* name : row.extensions) {
      if (lower == name) return &row;
    }
  }
  return nullptr;
}

const TypeRow* FindSfxType(const std::wstring& code) {
  const std::wstring upper = Upper(code);
  for (const TypeRow& row : TypeRows()) {
    // Rows without a code hold null, which must not reach the comparison.
    if (row.sfxCode && upper == row.sfxCode) return &row;
  }
  return nullptr;
}

const TypeRow* FindExtractionType(const std::wstring& code) {
  // lha and ard stand in no row: the check, counts and sizes treat them as unlisted.
  static const std::pair<const wchar_t*, const wchar_t*> kExtractionNames[] = {{L"lha", L"lzh"}, {L"ard", L"arj"}};
  // Only a code already in upper case goes on: "LZH" is accepted, "lzh" gives null.
  if (code != Upper(code)) return nullptr;
  const std::wstring lower = Lower(code);
  for (const auto& [name, extension] : kExtractionNames) {
    // "LHA" is lowered to lha, mapped to lzh and so ends at the UNLHA32 row.
    if (lower == name) return FindType(extension);
  }
  return FindType(lower);
}

// Archives of the UNARJ32J row are listed through UNARJ32.DLL; every other archiver lists its own.
Archiver ListingArchiver(Archiver archiver) { return archiver == Archiver::UnArj32J ? Archiver::UnArj32 : archiver; }

namespace {
// Empty unless a HeldZipRoute is alive.
std::optional<Archiver> heldZipRoute;
}

Archiver ZipRoute() {
  if (heldZipRoute) return *heldZipRoute;
  // Read anew at each call while nothing is held, so the route can change between two calls within
  // one operation.
  return Module4::ReadSettingInt(Setting::General::Use7Zip) != 0 ? Archiver::SevenZip32 : Archiver::UnZip32;
}

// The old value is saved before ZipRoute is asked. Inside another hold ZipRoute returns the held
// route, so a nested hold keeps it even if the setting has changed since.
HeldZipRoute::HeldZipRoute() : previous_(heldZipRoute) { heldZipRoute = ZipRoute(); }

// Puts back the outer hold, or none for the outermost, so holds must end in the reverse order of
// their creation.
HeldZipRoute::~HeldZipRoute() { heldZipRoute = previous_; }

// The setting or a held route counts only when both libraries are present. UNZIP32 is also the
// answer when neither is, so the result is no proof of presence.
Archiver BatchZipRoute() {
  const ProgramContext& f = programContext();
  if (f.IsUnZip32 && f.Is7Zip32) return ZipRoute();
  return f.Is7Zip32 ? Archiver::SevenZip32 : Archiver::UnZip32;
}

// Extensions are tried before codes: "7Z" gives "SevenZip" through its row, while "BGA" matches no
// extension and comes back as its own code. An empty result can mean an unknown code or a row
// without a viewer name, such as gz.
std::wstring ConvertArchiveTypeName(const std::wstring& typeCode) {
  if (const TypeRow* row = FindType(typeCode)) return row->viewerName;
  if (const TypeRow* row = FindSfxType(typeCode)) return row->sfxCode;
  return L"";
}

}  // namespace ArchiveTypes
