#include "archivers/archive_types.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <memory>

#include "common/program_context.h"
#include "common/settings_file.h"

namespace ArchiveTypes {
namespace {

constexpr unsigned kOpenDefault = 0x400000;
constexpr unsigned kOpenBare = 0x200;

const std::array<ArchiverInfo, 23> kArchivers = {{
    {Archiver::None, L"", "", nullptr},
    {Archiver::UnLha32, L"UNLHA32.DLL", "Unlha", &ProgramContext::IsUnLha32},
    {Archiver::UnZip32, L"UNZIP32.DLL", "UnZip", &ProgramContext::IsUnZip32},
    {Archiver::Zip32J, L"ZIP32J.DLL", "Zip", &ProgramContext::IsZip32J},
    {Archiver::Zip32, L"ZIP32.DLL", "", &ProgramContext::IsZip32},
    {Archiver::Cab32, L"CAB32.DLL", "Cab", &ProgramContext::IsCab32},
    {Archiver::UnGCA32, L"UNGCA32.DLL", "UnGCA", &ProgramContext::IsUnGCA32},
    {Archiver::UnRAR32, L"UNRAR32.DLL", "Unrar", &ProgramContext::IsUnRAR32},
    {Archiver::SevenZip32, L"7-ZIP32.DLL", "SevenZip", &ProgramContext::Is7Zip32},
    {Archiver::Yz1, L"YZ1.DLL", "Yz1", &ProgramContext::IsYz1},
    {Archiver::UnArj32J, L"UNARJ32J.DLL", "Unarj", &ProgramContext::IsUnARJ32},
    {Archiver::UnArj32, L"UNARJ32.DLL", "Unarj", &ProgramContext::IsUnARJ32},
    {Archiver::Tar32, L"TAR32.DLL", "Tar", &ProgramContext::IsTAR32},
    {Archiver::Bga32, L"BGA32.DLL", "Bga", &ProgramContext::IsBGA32},
    {Archiver::UnBel32, L"UNBEL32.DLL", "Unbel", &ProgramContext::IsUnBEL32},
    {Archiver::UnImp32, L"UNIMP32.DLL", "UnImp", &ProgramContext::IsUnIMP32},
    {Archiver::Kty32, L"KTY32.DLL", "Kty", &ProgramContext::IsKTY32},
    {Archiver::UnAce32, L"UNACE32.DLL", "Unace", &ProgramContext::IsUnACE32},
    {Archiver::UnAceV2, L"UnACEv2.dll", "", &ProgramContext::IsUnACEV2},
    {Archiver::Paqar32, L"PAQAR32.DLL", "Paqar", &ProgramContext::IsPaqar32},
    {Archiver::UnHki32, L"UNHKI32.DLL", "UnHki", &ProgramContext::IsUnHki32},
    {Archiver::Yz2Dec, L"yz2dec.exe", "", &ProgramContext::IsYz2DEC},
    {Archiver::RkExe, L"rk.exe", "", &ProgramContext::IsRKEXE},
}};

}  // namespace

// The rows of the type table. lha and ard are extraction names only and stand in no row.
const std::vector<TypeRow>& TypeRows() {
  static const std::vector<TypeRow> rows = {
      {{L"lzh"}, Archiver::UnLha32, 0, 0, kOpenDefault, kOpenDefault, L"LZH", L"LZH"},
      {{L"zip"}, Archiver::UnZip32, 0, 0, kOpenDefault, kOpenDefault, L"ZIP", L"ZIP"},
      {{L"cab"}, Archiver::Cab32, 0, 0, kOpenDefault, kOpenDefault, L"CAB", L"CAB"},
      {{L"gca"}, Archiver::UnGCA32, 16, 8, kOpenDefault, kOpenDefault, L"GCA", L"GCA"},
      {{L"rar"}, Archiver::UnRAR32, 0, 0, kOpenDefault, kOpenDefault, L"RAR", L"RAR"},
      {{L"7z"}, Archiver::SevenZip32, 0, 0, kOpenDefault, kOpenDefault, L"SevenZip", L"7Z"},
      {{L"yz1"}, Archiver::Yz1, 16, 16, kOpenDefault, kOpenDefault, L"YZ1", L"YZ1"},
      {{L"yz2", L"yz2a6"}, Archiver::Yz2Dec, 0, std::nullopt, std::nullopt, 0, L"YZ2", nullptr},
      {{L"arj"}, Archiver::UnArj32J, 0, 0, kOpenDefault, kOpenDefault, L"ARJ", L"ARJ"},
      {{L"tar"}, Archiver::Tar32, 0, 0, kOpenDefault, kOpenDefault, L"TAR", L"TAR"},
      {{L"gz", L"z", L"bz2"}, Archiver::Tar32, 0, 0, kOpenDefault, kOpenDefault, L"", nullptr},
      {{L"bza", L"gza"}, Archiver::Bga32, 1, 1, kOpenBare, kOpenBare, L"", L"BGA"},
      {{L"bel"}, Archiver::UnBel32, 0, std::nullopt, kOpenBare, kOpenBare, L"BEL", nullptr},
      {{L"imp"}, Archiver::UnImp32, 0, 0, kOpenBare, kOpenBare, L"IMP", L"IMP"},
      {{L"kty"}, Archiver::Kty32, 0, std::nullopt, 0, 0, L"KTY", nullptr},
      {{L"ace"}, Archiver::UnAce32, 0, 0, 0, 0, L"ACE", L"ACE"},
      {{L"rk"}, Archiver::RkExe, 0, 0, std::nullopt, 0, L"RK", L"RK"},
      {{L"pqa"}, Archiver::Paqar32, 0, 0, std::nullopt, 0, L"Paqar", L"PQA"},
      {{L"hki"}, Archiver::UnHki32, 0, 0, 0, kOpenBare, L"HKI", L"HKI"},
      {{L"bh"}, Archiver::None, 0, std::nullopt, std::nullopt, 0, L"BH", nullptr},
  };
  return rows;
}

namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

std::wstring Upper(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
  return text;
}

}  // namespace

const ArchiverInfo& Info(Archiver archiver) { return kArchivers[static_cast<size_t>(archiver)]; }

bool IsPresent(Archiver archiver) {
  const ArchiverInfo& info = Info(archiver);
  return info.presenceFlag && programContext().*info.presenceFlag;
}

ArchiverDLL::Library& Library(Archiver archiver) {
  static std::array<std::unique_ptr<ArchiverDLL::Library>, kArchivers.size()> bound;
  auto& library = bound[static_cast<size_t>(archiver)];
  if (!library) library = std::make_unique<ArchiverDLL::Library>(Info(archiver).fileName, Info(archiver).prefix);
  return *library;
}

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
    if (row.sfxCode && upper == row.sfxCode) return &row;
  }
  return nullptr;
}

Archiver ListingArchiver(Archiver archiver) { return archiver == Archiver::UnArj32J ? Archiver::UnArj32 : archiver; }

Archiver ZipRoute() {
  return Module4::ReadIniInt(Module4::kSettingsFile, L"GENERAL", L"Use7Zip") != 0 ? Archiver::SevenZip32 : Archiver::UnZip32;
}

Archiver BatchZipRoute() {
  const ProgramContext& f = programContext();
  if (f.IsUnZip32 && f.Is7Zip32) return ZipRoute();
  return f.Is7Zip32 ? Archiver::SevenZip32 : Archiver::UnZip32;
}

std::wstring ConvertArchiveTypeName(const std::wstring& typeCode) {
  const std::wstring code = Upper(typeCode);
  if (code == L"7Z") return L"SevenZip";
  if (code == L"YZ2" || code == L"YZ2A6") return L"YZ2";
  if (code == L"PQA") return L"Paqar";
  for (const wchar_t* same : {L"LZH", L"ZIP", L"CAB", L"GCA", L"RAR", L"YZ1", L"ARJ", L"TAR", L"BGA", L"BEL", L"IMP",
                              L"KTY", L"ACE", L"RK", L"BH", L"HKI"}) {
    if (code == same) return code;
  }
  return L"";
}

}  // namespace ArchiveTypes
