/*
 * Decides how one entry of an archive is to be extracted and returns that as a Step; nothing is
 * extracted here. ForExtension and ForSfxCode choose an archiver by exact text match and build its
 * command line, and the presence flags turn a choice into NotRun when the archiver is absent.
 * Neither of them checks the entry's name, so Refusal has to pass first wherever NamesEntry is
 * true, and DeviceRefusal before anything is written. ExpectedPath then needs the keepsFolders of
 * the Step, which can differ from the option asked for.
 */
#include "viewer/single_entry.h"

#include <windows.h>

#include <algorithm>

#include "archivers/console_archivers.h"
#include "common/file_system.h"
#include "common/library_line.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/text.h"
#include "common/platform_segment.h"

namespace SingleEntry {
namespace {

using ArchiveTypes::Archiver;
using Kind = Step::Kind;
// rk.exe's own pieces: it reads its line by the C runtime's rules.
namespace Console = ConsoleArchivers;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

using LibraryLine::ArchiveAndFolder;
using LibraryLine::Quoted;

std::wstring WithBackslashes(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// RK entries pass through here, so "sub\a.txt" goes on that line as "sub/a.txt"; the other
// archivers get the entry's slashes as they stand.
std::wstring WithSlashes(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

// Tests the pieces between separators one at a time, with either slash ending a piece: "a/b\c" is
// tested as "a", "b" and "c".
bool HasClimbingSegment(const std::wstring& entry) {
  size_t start = 0;
  // The bound includes size(), so an empty last piece is still tested: for "a/" the passes start
  // at 0 and 2, then 3 ends the loop. substr accepts a start equal to the size but throws beyond
  // it.
  while (start <= entry.size()) {
    size_t end = start;
    while (end < entry.size() && !IsSeparator(entry[end])) ++end;
    if (PlatformSegment::ClimbsOut(std::wstring_view(entry).substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// The viewer's own switches for one library: they differ from the batch's in the LZH, IMP, HKI
// and KTY rows.
struct Switches {
  Archiver archiver;
  // The pieces are joined with nothing between them, so each non-empty verb or overwrite piece
  // must end in its own blank, and a tail must begin with one. LZH, flat and overwriting, gives "e
  // -c1 -m1 -y1 ", the lead, the paths and entry, then " -y -jf0".
  const wchar_t* verbFlat;
  const wchar_t* verbKeep;
  const wchar_t* overwrite;
  const wchar_t* confirm;
  const wchar_t* lead;
  const wchar_t* tail;
};

constexpr Switches kLzh{Archiver::UnLha32, L"e ", L"x ", L"-c1 -m1 -y1 ", L"-c0 -m0 ", L" ", L" -y -jf0"};
constexpr Switches kUnZip{Archiver::UnZip32, L"-x -j ", L"-x ", L"-o ", L"", L"-s -V -i -C -qq ", L""};
constexpr Switches kSevenZip{Archiver::SevenZip32, L"e ", L"x ", L"-y ", L"", L"", L""};
constexpr Switches kCab{Archiver::Cab32, L"-x -j ", L"-x ", L"-o ", L"", L"", L""};
// The verb is "e" both ways; the -xx digit carries the folder choice.
constexpr Switches kGca{Archiver::UnGCA32, L"e -xx0 ", L"e -xx1 ", L"-yx0 ", L"-yx1 ", L"-sx1 ", L""};
constexpr Switches kRar{Archiver::UnRAR32, L"-e ", L"-x ", L"-y -o ", L"", L"", L""};
constexpr Switches kYz1{Archiver::Yz1, L"x -x0 ", L"x -x1 ", L"-y1 ", L"-y2 ", L"", L""};
constexpr Switches kArj{Archiver::UnArj32J, L"e ", L"x ", L"-y- ", L"", L"", L""};
// Both overwrite pieces are empty, so confirmOverwrite leaves this line unchanged.
constexpr Switches kTar{Archiver::Tar32, L"-x --use-directory=0 ", L"-x --use-directory=1 ", L"", L"", L"", L""};
constexpr Switches kBga{Archiver::Bga32, L"x -a -j ", L"x -a ", L"-o ", L"", L"", L""};
constexpr Switches kImp{Archiver::UnImp32, L"e -a -r ", L"x -a -r ", L"-c0 -y ", L"-c2 ", L"", L""};
constexpr Switches kHki{Archiver::UnHki32, L"e ", L"x ", L"-ga0 ", L"-ga1 ", L"", L""};
constexpr Switches kKty{Archiver::Kty32, L"e ", L"x ", L"c3 ", L"c0 q ", L"r ", L""};

// Matches lower-case text exactly, so "LZH" finds nothing. Null is not yet an unsupported type:
// ForExtension still tries bel, ace and rk after it.
const Switches* SwitchesOf(const std::wstring& extension, bool use7Zip) {
  static const struct {
    const wchar_t* extension;
    const Switches* switches;
  } rows[] = {{L"lzh", &kLzh}, {L"lha", &kLzh}, {L"7z", &kSevenZip}, {L"cab", &kCab}, {L"gca", &kGca}, {L"rar", &kRar},
              {L"yz1", &kYz1}, {L"arj", &kArj}, {L"ard", &kArj},     {L"tar", &kTar}, {L"gz", &kTar},  {L"z", &kTar},
              {L"bz2", &kTar}, {L"bza", &kBga}, {L"gza", &kBga},     {L"imp", &kImp}, {L"hki", &kHki}, {L"kty", &kKty}};
  // Kept out of the rows because its archiver depends on an option; use7Zip affects no other
  // extension.
  if (extension == L"zip") return use7Zip ? &kSevenZip : &kUnZip;
  for (const auto& row : rows) {
    if (extension == row.extension) return row.switches;
  }
  return nullptr;
}

// ArchiveAndFolder() followed by the entry, quoted only when it holds a blank.
std::wstring PathsAndEntry(const std::wstring& archive, const std::wstring& target, const std::wstring& entry) {
  return ArchiveAndFolder(archive, target) + L" " + Module5::QuotePathSpaces(entry);
}

// An absent archiver yields a default Step, whose kind is NotRun, and the finished line is
// dropped.
Step Run(Archiver archiver, std::wstring commandLine, bool keepsFolders) {
  if (!ArchiveTypes::IsPresent(archiver)) return Step{};
  Step step;
  step.kind = Kind::Library;
  step.archiver = archiver;
  step.commandLine = std::move(commandLine);
  step.keepsFolders = keepsFolders;
  return step;
}

Step Just(Kind kind) {
  Step step;
  step.kind = kind;
  return step;
}

// The entry travels as a field of its own, not on a command line, so it is not quoted. The
// caller's folder choice has no parameter here because it cannot be honoured.
Step AceLibrary(const std::wstring& archive, const std::wstring& entry, const std::wstring& target) {
  if (!programContext().IsUnACEV2) return Step{};
  Step step;
  step.kind = Kind::AceLibrary;
  step.archive = archive;
  step.entry = entry;
  step.target = target;
  step.keepsFolders = true;  // ACEExtract always restores the stored folders
  return step;
}

// Step.archiver stays None, since kind alone tells that rk.exe is meant.
Step Rk(std::wstring commandLine, bool keepsFolders) {
  if (!programContext().IsRKEXE) return Step{};
  Step step;
  step.kind = Kind::Rk;
  step.commandLine = std::move(commandLine);
  step.keepsFolders = keepsFolders;
  return step;
}

}  // namespace

std::optional<std::wstring> Refusal(const std::wstring& entry) {
  const bool badCharacter = std::any_of(entry.begin(), entry.end(), [](wchar_t c) {
    return c < 0x20 || c == 0x7f || c == L'"' || c == L'*' || c == L'?';
  });
  // The empty test must stay ahead of the checks below, which read entry[0].
  if (entry.empty() || badCharacter) return L"項目名に扱えない文字が含まれているため、処理を中止しました。";
  if (entry[0] == L'-' || entry[0] == L'@') return L"項目名が「-」または「@」で始まるため、処理を中止しました。";
  // A colon in second place catches "C:\x" and also "C:x", which has no leading separator yet
  // still names a drive.
  if (IsSeparator(entry[0]) || (entry.size() >= 2 && entry[1] == L':') || HasClimbingSegment(entry)) {
    return L"項目名が解凍先の外を指しているため、処理を中止しました。";
  }
  // Measured as it goes on the line: in code-page bytes, quoted when it holds a blank, and with its
  // closing NUL within the 260 bytes an archiver takes an entry into.
  const std::optional<std::string> onTheLine = text::ToAnsiExact(Module5::QuotePathSpaces(entry));
  if (!onTheLine) return L"項目名をこの環境の文字コードで表せないため、処理を中止しました。";
  // The count is of bytes, so the closing NUL leaves room for 259. A 257-byte name with a blank
  // becomes 259 with its quotes and passes; 258 becomes 260 and is refused.
  if (onTheLine->size() >= MAX_PATH) return L"項目名が長すぎるため、処理を中止しました。";
  return std::nullopt;
}

std::optional<std::wstring> DeviceRefusal(const std::wstring& entry) {
  if (!PlatformSegment::AnySegmentNamesDevice(entry)) return std::nullopt;
  return L"項目名がデバイス名（CON、PRN、AUX、NUL、COM1 など）にあたるため、処理を中止しました。";
}

// The comparison is case-sensitive: the upper-case "ACE" that ForSfxCode takes must be lowered
// first, or it counts as naming its entry.
bool NamesEntry(const std::wstring& type, bool useUnace32) {
  return type != L"bel" && !(type == L"ace" && useUnace32);
}

std::optional<std::wstring> SubfolderTarget(const std::wstring& target, const std::wstring& archive) {
  const std::wstring name = Module5::GetFileName(archive);
  const std::wstring folder = name.find(L'.') == std::wstring::npos ? name : Module5::RemoveExtension(name);
  if (folder.empty() || folder == L"." || folder == L"..") return std::nullopt;
  // "C:\out" and "pack.zip" give "C:\out\pack", while "C:\" gives "C:\pack". The empty test comes
  // first because back() on an empty string is undefined.
  return target + (!target.empty() && target.back() == L'\\' ? L"" : L"\\") + folder;
}

// For "sub/a.txt" in "C:\out" the result is "C:\out\sub\a.txt" with folders and "C:\out\a.txt"
// flat.
std::wstring ExpectedPath(const std::wstring& target, const std::wstring& entry, bool keepsFolders) {
  const std::wstring inside = WithBackslashes(entry);
  return target + L"\\" + (keepsFolders ? inside : Module5::GetFileName(inside));
}

Step ForExtension(const std::wstring& extension, const std::wstring& archive, const std::wstring& entry,
                  const std::wstring& target, const Options& options) {
  const bool keep = options.keepFolders;
  if (const Switches* row = SwitchesOf(extension, options.use7Zip)) {
    return Run(row->archiver,
               std::wstring(keep ? row->verbKeep : row->verbFlat) +
                   (options.confirmOverwrite ? row->confirm : row->overwrite) + row->lead +
                   PathsAndEntry(archive, target, entry) + row->tail,
               keep);
  }
  const ProgramContext& f = programContext();
  // The entry and confirmOverwrite play no part in this line.
  if (extension == L"bel") return Run(Archiver::UnBel32, L" " + ArchiveAndFolder(archive, target), keep);
  if (extension == L"ace") {
    if (!options.useUnace32) return AceLibrary(archive, entry, target);
    // This route needs both flags; with either one unset the step is NotRun, with no fallback to
    // AceLibrary.
    if (!f.IsUnACE32 || !f.IsUnACEV2) return Step{};
    return Run(Archiver::UnAce32,
               std::wstring(keep ? L"x " : L"e ") + (options.confirmOverwrite ? L"-y0 " : L"-y1 -o ") +
                   ArchiveAndFolder(archive, target),
               keep);
  }
  if (extension == L"rk") {
    // The first argument asks for flat extraction, hence the negation.
    return Rk(Console::RkEntryExtractLine(!keep, options.confirmOverwrite, target, archive, WithSlashes(entry)), keep);
  }
  return Just(Kind::Unsupported);
}

// Codes are matched in upper case. Of the options only useUnace32 is read, so "ZIP" goes to
// UnZip32 even when use7Zip is set.
Step ForSfxCode(const std::wstring& code, const std::wstring& archive, const std::wstring& entry,
                const std::wstring& target, const Options& options) {
  static const struct {
    const wchar_t* code;
    Archiver archiver;
    const wchar_t* head;
    const wchar_t* tail;
  } rows[] = {
      {L"LZH", Archiver::UnLha32, L"e ", L" -y -jf0"},
      {L"ZIP", Archiver::UnZip32, L"-x -j -o -s -V -i -C -qq ", L""},
      {L"CAB", Archiver::Cab32, L"-x -j -o ", L""},
      {L"GCA", Archiver::UnGCA32, L"e -xx0 -yx0 -sx1 ", L""},
      {L"RAR", Archiver::UnRAR32, L"-e -y -o ", L""},
      {L"7Z", Archiver::SevenZip32, L"e -y ", L""},
      {L"YZ1", Archiver::Yz1, L"x -x0 -y1 ", L""},
      {L"ARJ", Archiver::UnArj32J, L"e -y- ", L""},
      {L"TAR", Archiver::Tar32, L"-x --use-directory=0 ", L""},
      {L"BGA", Archiver::Bga32, L"x -j -o ", L""},
  };
  for (const auto& row : rows) {
    if (code == row.code) return Run(row.archiver, row.head + PathsAndEntry(archive, target, entry) + row.tail, false);
  }
  const ProgramContext& f = programContext();
  // Handled outside the table because the rows put the archive ahead of the folder.
  if (code == L"IMP") {
    // The target comes first.
    return Run(
        Archiver::UnImp32,
        L"-o" + LibraryLine::QuotedFolder(target) + L" -a " + Quoted(archive) + L" " + Module5::QuotePathSpaces(entry),
        false);
  }
  if (code == L"ACE") {
    // The one step here that comes back with keepsFolders true, so the entry has to be looked for
    // under its stored folders.
    if (!options.useUnace32) return AceLibrary(archive, entry, target);
    if (!f.IsUnACE32 || !f.IsUnACEV2) return Step{};
    return Run(Archiver::UnAce32, L"e -y0 " + ArchiveAndFolder(archive, target), false);
  }
  if (code == L"RK") {
    return Rk(Console::RkEntryExtractLine(true, false, target, archive, WithSlashes(entry)), false);
  }
  return Just(Kind::Unsupported);
}

}  // namespace SingleEntry
