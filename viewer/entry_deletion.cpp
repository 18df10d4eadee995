/*
 * Turns an archive's extension into a Step that names the deleting library and its full command
 * line, leaving the running to the caller. ForExtension picks the library and verb, IfPresent
 * drops the command when the library is absent, and Run fills in the Step.
 */
#include "viewer/entry_deletion.h"

#include "common/library_line.h"
#include "common/program_context.h"

namespace EntryDeletion {
namespace {

using ArchiveTypes::Archiver;

using LibraryLine::Quoted;

// Executes nothing: it only fills a Step. Each verb brings its own trailing space, since none is
// added before the archive path.
Step Run(Archiver archiver, const std::wstring& verb, const std::wstring& archive, const std::wstring& entry) {
  Step step;
  step.kind = Step::Kind::Library;
  step.archiver = archiver;
  step.commandLine = verb + Quoted(archive) + L" " + Quoted(entry);
  return step;
}

// The library when it is present; otherwise nothing.
Step IfPresent(Archiver archiver, const std::wstring& verb, const std::wstring& archive, const std::wstring& entry) {
  // A default Step has kind NotRun, so an absent library stays distinct from an unsupported type.
  return ArchiveTypes::IsPresent(archiver) ? Run(archiver, verb, archive, entry) : Step{};
}

}  // namespace

Step ForExtension(const std::wstring& extension, const std::wstring& archive, const std::wstring& entry, bool use7Zip) {
  const ProgramContext& f = programContext();
  if (extension == L"lzh" || extension == L"lha") {
    // An entry without "/" is matched by its name alone, wherever it lies.
    return IfPresent(Archiver::UnLha32, entry.find(L'/') == std::wstring::npos ? L"d -jyd " : L"d ", archive, entry);
  }
  if (extension == L"zip") {
    // With use7Zip set there is no fall back to Zip32J, even when SevenZip32 is absent.
    if (use7Zip) return IfPresent(Archiver::SevenZip32, L"d ", archive, entry);
    if (f.IsZip32J && f.IsZip32) return Run(Archiver::Zip32J, L"-d ", archive, entry);
    return IfPresent(Archiver::SevenZip32, L"d ", archive, entry);
  }
  if (extension == L"7z") return IfPresent(Archiver::SevenZip32, L"d ", archive, entry);
  if (extension == L"bza" || extension == L"gza") return IfPresent(Archiver::Bga32, L"d ", archive, entry);
  if (extension == L"hki") return IfPresent(Archiver::UnHki32, L"d ", archive, entry);
  Step step;
  step.kind = Step::Kind::Unsupported;
  return step;
}

}  // namespace EntryDeletion
