#include "archivers/ace_extraction.h"

#include <windows.h>

#include <cstddef>
#include <optional>

#include "archivers/archive_types.h"
#include "common/ansi_path.h"
#include "common/handles.h"
#include "common/libraries.h"
#include "common/text.h"

namespace ArchiverDLL_ACEV2 {
namespace {

struct AceFilesStruc {
  LPSTR SourceDir;
  LPSTR FileList;
  LPSTR ExcludeList;
  BOOL FullMatch;
  BOOL RecurseSubDirs;
  BYTE Reserved[60];
};

struct AceExtractStruc {
  AceFilesStruc Files;
  LPSTR DestinationDir;
  BOOL ExcludePath;
  LPSTR DecryptPassword;
  BYTE Reserved[64];
};

// The library's layout: natural alignment, so the pointers make it wider on x86_64.
#if defined(__i386__)
static_assert(sizeof(AceFilesStruc) == 80);
static_assert(sizeof(AceExtractStruc) == 156);
static_assert(offsetof(AceExtractStruc, DestinationDir) == 80);
static_assert(offsetof(AceExtractStruc, ExcludePath) == 84);
static_assert(offsetof(AceExtractStruc, DecryptPassword) == 88);
#elif defined(__x86_64__)
static_assert(sizeof(AceFilesStruc) == 96);
static_assert(sizeof(AceExtractStruc) == 184);
static_assert(offsetof(AceExtractStruc, DestinationDir) == 96);
static_assert(offsetof(AceExtractStruc, ExcludePath) == 104);
static_assert(offsetof(AceExtractStruc, DecryptPassword) == 112);
#else
#error "the ACE library's layout is known for i686 and x86_64 only"
#endif

using ExtractFunction = int(WINAPI*)(LPSTR, AceExtractStruc*);

// Bound at the first call, where the program's search finds it, and kept for the run.
ExtractFunction BindExtract() {
  static win::Module library;
  if (!library) {
    library.Attach(Libraries::LoadFound(ArchiveTypes::Info(ArchiveTypes::Archiver::UnAceV2).fileName));
    if (!library) return nullptr;
  }
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<ExtractFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library.Get(), "ACEExtract")));
}

}  // namespace

std::int32_t ExtractByUnACEV2(const std::wstring& archive, const std::wstring& fileList, const std::wstring& target) {
  const ExtractFunction extract = BindExtract();
  if (!extract) return ArchiverDLL::kCommandFailed;
  // The texts live until the call returns; an empty one is still a valid pointer to a NUL. A path
  // the code page cannot name, or too long for the library's buffers, not even in its short form, is
  // never handed over.
  std::optional<std::string> archiveName = AnsiPath::ArchiverBytes(archive);
  std::optional<std::string> files = text::ToAnsiExact(fileList);
  std::optional<std::string> destination = AnsiPath::ArchiverBytes(target);
  if (!archiveName || !files || !destination) return ArchiverDLL::kCommandFailed;
  char empty[] = "";
  AceExtractStruc block{};
  block.Files.SourceDir = empty;
  block.Files.FileList = files->data();
  block.Files.ExcludeList = empty;
  block.Files.FullMatch = FALSE;
  block.DestinationDir = destination->data();
  block.ExcludePath = FALSE;  // entries keep their stored paths
  block.DecryptPassword = empty;
  return extract(archiveName->data(), &block);
}

}  // namespace ArchiverDLL_ACEV2
