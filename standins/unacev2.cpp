// The ACE library stand-in: ACEExtract with its parameter block, journalled field by field.
#include <windows.h>

#include <cstddef>
#include <string>

#include "standins/support.h"

namespace {

struct AceFiles {
  const char* SourceDir;
  const char* FileList;
  const char* ExcludeList;
  BOOL FullMatch;
  BOOL RecurseSubDirs;
  BYTE Reserved[60];
};

struct AceExtractBlock {
  AceFiles Files;
  const char* DestinationDir;
  BOOL ExcludePath;
  const char* DecryptPassword;
  BYTE Reserved[64];
};

// The caller's layout: natural alignment, so the pointers make it wider on x86_64.
#if defined(__i386__)
static_assert(sizeof(AceFiles) == 80);
// The 32-bit sums: three pointers, two BOOLs and 60 reserved bytes give 12 + 8 + 60 = 80, and 80 +
// 4 + 4 + 4 + 64 gives 156, with no padding.
static_assert(sizeof(AceExtractBlock) == 156);
static_assert(offsetof(AceExtractBlock, DestinationDir) == 80);
static_assert(offsetof(AceExtractBlock, ExcludePath) == 84);
static_assert(offsetof(AceExtractBlock, DecryptPassword) == 88);
#elif defined(__x86_64__)
// Here the fields of AceFiles end at 24 + 8 + 60 = 92, padded to 96 because its pointers need
// 8-byte alignment. In the outer block ExcludePath at 104 is followed by four bytes of padding,
// which puts DecryptPassword at 112.
static_assert(sizeof(AceFiles) == 96);
static_assert(sizeof(AceExtractBlock) == 184);
static_assert(offsetof(AceExtractBlock, DestinationDir) == 96);
static_assert(offsetof(AceExtractBlock, ExcludePath) == 104);
static_assert(offsetof(AceExtractBlock, DecryptPassword) == 112);
#else
#error "the ACE library's layout is known for i686 and x86_64 only"
#endif

bool AllZero(const BYTE* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (bytes[i]) return false;
  return true;
}

int Extract(const char* archiveName, const AceExtractBlock& block) {
  using namespace standin;
  // Null pointers alone are refused; an empty file list passes and becomes an empty pattern. The
  // source folder, exclude list and password play no part in the extraction and are only
  // journalled.
  if (!archiveName || !block.Files.FileList || !block.DestinationDir) return kErrorCommand;
  Archive archive;
  if (LoadArchive(Wide(archiveName), archive) != LoadResult::Ok) return kErrorArchive;
  // An archive that carries its own result ends the call here, before a file is written.
  if (archive.result) return *archive.result;
  ExtractRequest request;
  request.target = Wide(block.DestinationDir);
  request.patterns = {Wide(block.Files.FileList)};
  request.flat = block.ExcludePath != 0;
  return ExtractEntries(archive, request).result;
}

}  // namespace

extern "C" int WINAPI ACEExtract(LPSTR archiveName, AceExtractBlock* block) {
  using standin::JournalText;
  int result = standin::kErrorCommand;
  // The order of fields is fixed: library, function, two blanks, archive name, then the result,
  // which is pushed after the call, and last the parameters as name=value.
  std::vector<std::string> fields{"UnACEv2.dll", "ACEExtract", "", "", JournalText(archiveName)};
  try {
    // A null block keeps the command error set above and is still journalled, without parameter
    // fields. The catch keeps C++ exceptions from leaving through this C interface.
    if (block) result = Extract(archiveName, *block);
  } catch (...) {
    result = standin::kErrorCommand;
  }
  fields.push_back(std::to_string(result));
  if (block) {
    // Both reserved arrays are folded into one answer. Padding between fields is not looked at,
    // since a caller need not clear it.
    const bool reservedZero = AllZero(block->Files.Reserved, sizeof(block->Files.Reserved)) &&
                              AllZero(block->Reserved, sizeof(block->Reserved));
    fields.push_back("SourceDir=" + JournalText(block->Files.SourceDir));
    fields.push_back("FileList=" + JournalText(block->Files.FileList));
    fields.push_back("ExcludeList=" + JournalText(block->Files.ExcludeList));
    fields.push_back("FullMatch=" + std::to_string(block->Files.FullMatch));
    fields.push_back("RecurseSubDirs=" + std::to_string(block->Files.RecurseSubDirs));
    fields.push_back("DestinationDir=" + JournalText(block->DestinationDir));
    fields.push_back("ExcludePath=" + std::to_string(block->ExcludePath));
    fields.push_back("DecryptPassword=" + JournalText(block->DecryptPassword));
    fields.push_back(std::string("Reserved=") + (reservedZero ? "0" : "nonzero"));
  }
  standin::Journal(fields);
  return result;
}
