// Which archiver serves which archive: the one table every archive operation reads, and the
// viewer's type names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archivers/archiver_dll.h"

struct ProgramContext;

namespace ArchiveTypes {

enum class Archiver {
  None,
  UnLha32,
  UnZip32,
  Zip32J,
  Zip32,
  Cab32,
  UnGCA32,
  UnRAR32,
  SevenZip32,
  Yz1,
  UnArj32J,
  UnArj32,  // listing of arj archives; guarded by the flag of UNARJ32J
  Tar32,
  Bga32,
  UnBel32,
  UnImp32,
  Kty32,
  UnAce32,
  UnAceV2,  // ACEExtract
  Paqar32,
  UnHki32,
  Yz2Dec,  // console archiver
  RkExe,   // console archiver
  Count,   // not an archiver: the number of rows of the archiver table
};

// How a batch extracts with a library of the common interface: the verb (flat / keeping folders),
// the overwrite switch (without / with confirmation), the lead (null: "r " flat, "r  " keeping
// folders) and the tail after the paths.
struct ExtractSwitches {
  const wchar_t* verbFlat;
  const wchar_t* verbKeep;
  const wchar_t* overwrite;
  const wchar_t* confirm;
  const wchar_t* lead;
  const wchar_t* tail;
};

struct ArchiverInfo {
  Archiver id;
  const wchar_t* fileName;  // the library file, or the console archiver's program
  const char* prefix;       // function prefix of a library; "" for the others
  bool ProgramContext::*presenceFlag;
  // The batch's switches; null where the batch builds its own line or does not extract.
  const ExtractSwitches* extract;
};

// The row of an archiver.
const ArchiverInfo& Info(Archiver archiver);

// Whether the archiver's presence flag is set.
bool IsPresent(Archiver archiver);

// The bound library of an archiver of the common interface (not for UnAceV2 or the console
// archivers). Bound once per run, at the first call of one of its functions.
ArchiverDLL::Library& Library(Archiver archiver);

// One row of the type table.
struct TypeRow {
  std::vector<const wchar_t*> extensions;  // lower case
  Archiver archiver;                       // zip: UnZip32, routed by ZipRoute(); ace: UnAce32, extraction UnAceV2
  int checkMode;                           // CheckArchive mode of the status check, counts and sizes
  std::optional<int> sfxCheckMode;         // mode of the self-extractor probe; nullopt: never probed
  std::optional<unsigned> openMode;        // OpenArchive mode of the summers, listing and folder tree
  unsigned ownFolderOpenMode;              // OpenArchive mode of the own-folder scan
  const wchar_t* viewerName;
  // The self-extractor type code a probe of this row gives ("BGA" for bza); null: no code of its own.
  // The rows with a code stand in the order of the self-extractor probe.
  const wchar_t* sfxCode;
  // Whether the batch extracts a self-extractor of this row's code.
  bool sfxExtracted;
};

// The row for an extension (any case, without the dot); null when no row names it.
const TypeRow* FindType(const std::wstring& extension);

// The rows, in table order.
const std::vector<TypeRow>& TypeRows();

// The row the batch extracts an archive of type code `code` by: the row of the extension, or of
// "LHA" and "ARD", the names that only extraction knows; null when none. Codes are upper case and
// compared exactly.
const TypeRow* FindExtractionType(const std::wstring& code);

// The row of a self-extractor type code ("LZH", "7Z", "BGA", ...; any case); null for "" and codes
// no row gives.
const TypeRow* FindSfxType(const std::wstring& code);

// The archiver whose open, find and close functions list an archiver's entries: UNARJ32 for
// UNARJ32J, the archiver itself for the others.
Archiver ListingArchiver(Archiver archiver);

// The library that serves zip archives now: 7-ZIP32 while [GENERAL] Use7Zip is nonzero, else
// UNZIP32. Read at each call, except while a HeldZipRoute lives.
Archiver ZipRoute();

// While one lives, ZipRoute() answers what it read when this was made: a batch, during which the
// setting cannot change, reads it once instead of for every check, size and scan of every archive.
class HeldZipRoute {
 public:
  HeldZipRoute();
  ~HeldZipRoute();
  HeldZipRoute(const HeldZipRoute&) = delete;
  HeldZipRoute& operator=(const HeldZipRoute&) = delete;

 private:
  std::optional<Archiver> previous_;
};

// The library a batch extracts zip archives with, from the presence flags: with both libraries
// present [GENERAL] Use7Zip chooses; with 7-ZIP32 alone it is 7-ZIP32; otherwise UNZIP32.
Archiver BatchZipRoute();

// The viewer's type name of a type code or extension (any case): the viewer name of the row of that
// extension; a self-extractor code that is no extension ("BGA") is shown as itself.
std::wstring ConvertArchiveTypeName(const std::wstring& typeCode);

}  // namespace ArchiveTypes
