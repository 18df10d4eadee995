/*
 * Turns an archive's type code and the chosen options into one extraction step, then carries that
 * step out. BuildExtraction maps the code to a table row or a special case and yields a library
 * command line, an ACE library call, a console line, or a step that runs nothing. A self-extractor
 * is first probed for the format inside it. RunExtraction later dispatches on the step's kind
 * alone, so presence flags and settings count as they stood when the step was built. Blanks
 * between switches are part of the table strings, because the pieces are joined without
 * separators.
 */
#include "batch/command_lines.h"

#include <optional>

#include "archivers/ace_extraction.h"
#include "archivers/archive_information.h"
#include "archivers/console_archivers.h"
#include "batch/form1.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "ui/prompt.h"

namespace BatchCommandLines {
namespace {

using ArchiveTypes::Archiver;
using Kind = ExtractionStep::Kind;

// One library row: verb (flat / keeping folders), overwrite switch (without / with confirmation),
// lead and tail.
struct Row {
  Archiver archiver;
  const wchar_t* verbFlat;
  const wchar_t* verbKeep;
  const wchar_t* overwrite;
  const wchar_t* confirm;
  // Null means that Standard picks the lead by the flat option; an empty string means no lead.
  const wchar_t* lead;
  // Follows the quoted paths, so it brings its own leading blank.
  const wchar_t* tail;
};

constexpr Row kLzh{Archiver::UnLha32, L"e ", L"x ", L"-c1 -m1 -y1 ", L"-c0 -m0 ", L"-jf0 ", L""};
constexpr Row kUnZip{Archiver::UnZip32, L"-x -j ", L"-x ", L"-o ", L"", L"-s -V -i -C -qq ", L""};
constexpr Row kSevenZip{Archiver::SevenZip32, L"e ", L"x ", L"-y ", L"", L"", L""};
constexpr Row kCab{Archiver::Cab32, L"-x -j ", L"-x ", L"-o ", L"", L"", L""};
constexpr Row kGca{Archiver::UnGCA32, L"e -xx0 ", L"e -xx1 ", L"-yx0 ", L"-yx1 ", L"-sx1 ", L""};
constexpr Row kRar{Archiver::UnRAR32, L"-e ", L"-x ", L"-y -o ", L"", L"", L""};
constexpr Row kYz1{Archiver::Yz1, L"x -x0 ", L"x -x1 ", L"-y1 ", L"-y2 ", L"", L""};
constexpr Row kArj{Archiver::UnArj32J, L"e ", L"x ", L"-y- ", L"", L"", L""};
constexpr Row kBga{Archiver::Bga32, L"x -a -j ", L"x -a ", L"-o ", L"", L"", L""};
constexpr Row kImp{Archiver::UnImp32, L"e -a -r ", L"x -a -r ", L"-c0 -y ", L"-c2 ", L"", L" *"};
constexpr Row kHki{Archiver::UnHki32, L"e ", L"x ", L"-ga0 ", L"-ga1 ", L"", L" *.*"};
constexpr Row kKty{Archiver::Kty32, L"e ", L"x ", L"c3 ", L"c0 q ", nullptr, L""};  // lead by flat
// BuildExtraction uses this row only while overwriting is to be confirmed; otherwise ACE goes
// through AceStep.
constexpr Row kUnace{Archiver::UnAce32, L"e ", L"x ", L"-y0 ", L"-y0 ", L"", L""};

// Nothing inside the text is escaped, so it must not hold a double quote itself.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The archive and the target folder as most lines name them.
std::wstring Paths(const std::wstring& archive, const std::wstring& target) {
  // The backslash is added without looking at the target's end: C:\out becomes "C:\out\".
  return Quoted(archive) + L" " + Quoted(target + L"\\");
}

ExtractionStep LibraryStep(Archiver archiver, std::wstring commandLine) {
  ExtractionStep step;
  step.kind = Kind::Library;
  step.archiver = archiver;
  step.commandLine = std::move(commandLine);
  return step;
}

// Joins verb, overwrite switch, lead, paths and tail in that order. With kCab, flat and no
// confirmation, C:\a.cab and C:\out give: -x -j -o "C:\a.cab" "C:\out\"
ExtractionStep Standard(const Row& row, const std::wstring& overwrite, const std::wstring& archive,
                        const std::wstring& target, const StepOptions& options) {
  const wchar_t* lead = row.lead ? row.lead : (options.flat ? L"r " : L"r  ");
  return LibraryStep(row.archiver, (options.flat ? row.verbFlat : row.verbKeep) + overwrite + lead +
                                       Paths(archive, target) + row.tail);
}

ExtractionStep Standard(const Row& row, const std::wstring& archive, const std::wstring& target,
                        const StepOptions& options) {
  // An empty confirm column sends no switch at all, which leaves the overwrite question to the
  // library's default.
  return Standard(row, options.confirmOverwrite ? row.confirm : row.overwrite, archive, target, options);
}

ExtractionStep Step(Kind kind) {
  ExtractionStep step;
  step.kind = kind;
  return step;
}

// Carries the paths themselves instead of a command line; neither the flat nor the confirm option
// reaches this step.
ExtractionStep AceStep(const std::wstring& archive, const std::wstring& target) {
  ExtractionStep step;
  step.kind = Kind::AceLibrary;
  step.archive = archive;
  step.target = target;
  return step;
}

ExtractionStep Console(std::wstring commandLine) {
  ExtractionStep step;
  step.kind = Kind::Console;
  step.commandLine = std::move(commandLine);
  return step;
}

// A library row that runs only when its library is present.
ExtractionStep IfPresent(const Row& row, const std::wstring& archive, const std::wstring& target,
                         const StepOptions& options) {
  // An absent library gives a step that fails quietly, unlike an unsupported type, which can show
  // a message.
  return ArchiveTypes::IsPresent(row.archiver) ? Standard(row, archive, target, options) : Step(Kind::NotRun);
}

// A self-extractor: the library that accepted it in the probe, without testing its flag again.
ExtractionStep SelfExtractor(const std::wstring& archive, const std::wstring& target, const StepOptions& options) {
  const std::wstring code = ArchiveInformation::GetSfxArchiveType(archive);
  if (code == L"LZH" || code == L"LHA") {
    // Replaces both switch columns of kLzh: a flat extraction without confirmation starts with e
    // -y -jf0, not with e -c1 -m1 -y1 -jf0.
    return Standard(kLzh, options.confirmOverwrite ? L"" : L"-y ", archive, target, options);
  }
  // options.zipRoute is not consulted here; a ZIP self-extractor goes to UnZip32 even when plain
  // ZIP files are routed to SevenZip32.
  if (code == L"ZIP") return Standard(kUnZip, archive, target, options);
  if (code == L"CAB") return Standard(kCab, archive, target, options);
  if (code == L"GCA") return Standard(kGca, archive, target, options);
  if (code == L"RAR") return Standard(kRar, archive, target, options);
  if (code == L"7Z") return Standard(kSevenZip, archive, target, options);
  if (code == L"YZ1") return Standard(kYz1, archive, target, options);
  if (code == L"IMP") return Standard(kImp, archive, target, options);
  if (code == L"ACE") return AceStep(archive, target);
  if (code == L"RK") {
    // rk.exe is a separate program, and its flag is tested here although the library rows above
    // skip theirs.
    if (!form1().IsRKEXE) return Step(Kind::NotRun);
    return Console(ConsoleArchivers::RkSfxExtractLine(options.flat, options.confirmOverwrite, target, archive));
  }
  return Step(Kind::NotRun);
}

bool Is(const std::wstring& code, std::initializer_list<const wchar_t*> codes) {
  for (const wchar_t* c : codes) {
    if (code == c) return true;
  }
  return false;
}

}  // namespace

// Codes are compared exactly and in upper case, so "zip" would fall through to Unsupported.
ExtractionStep BuildExtraction(const std::wstring& typeCode, const std::wstring& archive, const std::wstring& target,
                               const StepOptions& options) {
  const Form1& f = form1();
  const std::wstring& code = typeCode;
  if (Is(code, {L"LZH", L"LHA"})) return IfPresent(kLzh, archive, target, options);
  if (code == L"ZIP") {
    // The presence test follows the route: with SevenZip32 chosen, a missing UnZip32 does not
    // matter.
    return IfPresent(options.zipRoute == Archiver::SevenZip32 ? kSevenZip : kUnZip, archive, target, options);
  }
  if (code == L"CAB") return IfPresent(kCab, archive, target, options);
  if (code == L"GCA") return IfPresent(kGca, archive, target, options);
  if (code == L"RAR") return IfPresent(kRar, archive, target, options);
  if (code == L"7Z") return IfPresent(kSevenZip, archive, target, options);
  if (code == L"YZ1") return IfPresent(kYz1, archive, target, options);
  if (Is(code, {L"YZ2", L"YZ2A6"})) {
    if (!f.IsYz2DEC) return Step(Kind::NotRun);
    return Console(ConsoleArchivers::Yz2ExtractLine(options.confirmOverwrite, target, archive));
  }
  if (Is(code, {L"ARJ", L"ARD"})) return IfPresent(kArj, archive, target, options);
  if (Is(code, {L"TAR", L"GZ", L"Z", L"BZ2"})) {
    if (!f.IsTAR32) return Step(Kind::NotRun);
    // Only the flat option shapes this line; confirmOverwrite adds nothing to it.
    return LibraryStep(Archiver::Tar32, std::wstring(options.flat ? L"-x --use-directory=0 " : L"-x --use-directory=1 ") +
                                            Paths(archive, target));
  }
  if (Is(code, {L"BZA", L"GZA"})) return IfPresent(kBga, archive, target, options);
  if (code == L"BEL") {
    if (!f.IsUnBEL32) return Step(Kind::NotRun);
    // There is no verb, and neither option changes the line.
    return LibraryStep(Archiver::UnBel32, L" " + Paths(archive, target));
  }
  if (code == L"IMP") return IfPresent(kImp, archive, target, options);
  if (code == L"PQA") {
    if (!f.IsPaqar32) return Step(Kind::NotRun);
    // The target comes first, without a closing backslash.
    return LibraryStep(Archiver::Paqar32, std::wstring(options.flat ? L"e " : L"x ") +
                                              (options.confirmOverwrite ? L"" : L"-q2") + L" -b" + Quoted(target) +
                                              L" " + Quoted(archive));
  }
  if (code == L"HKI") return IfPresent(kHki, archive, target, options);
  if (code == L"KTY") return IfPresent(kKty, archive, target, options);
  if (code == L"ACE") {
    // Both conditions must hold for the UnACE32 route. Once it is chosen, a missing UnACE32 or
    // UnACEV2 means the step is not run; there is no fall back to AceStep.
    if (Module4::ReadIniInt(Module4::kSettingsFile, L"GENERAL", L"UseUNACE32") != 0 && options.confirmOverwrite) {
      if (!f.IsUnACE32 || !f.IsUnACEV2) return Step(Kind::NotRun);
      return Standard(kUnace, archive, target, options);
    }
    return f.IsUnACEV2 ? AceStep(archive, target) : Step(Kind::NotRun);
  }
  if (code == L"RK") {
    if (!f.IsRKEXE) return Step(Kind::NotRun);
    return Console(ConsoleArchivers::RkExtractLine(options.flat, options.confirmOverwrite, target, archive));
  }
  if (code == L"EXE") return SelfExtractor(archive, target, options);
  return Step(Kind::Unsupported);
}

// True only when the tool reported success; NotRun and Unsupported both count as failure.
bool RunExtraction(const ExtractionStep& step, const StepOptions& options, HWND owner) {
  switch (step.kind) {
    case Kind::Library: {
      // The caller gives paths the code page holds; a line that still cannot be held is not run.
      const std::optional<std::string> line = text::ToAnsiExact(step.commandLine);
      // A failed conversion ends the test before the library is looked up or called.
      return line && ArchiveTypes::Library(step.archiver).Command(owner, *line) == 0;
    }
    case Kind::AceLibrary:
      return ArchiverDLL_ACEV2::ExtractByUnACEV2(step.archive, L"*.*", step.target) == 0;
    case Kind::Console:
      return ConsoleArchivers::RunAndWait(step.commandLine, owner);
    case Kind::NotRun:
      return false;
    case Kind::Unsupported:
      // errorSkip silences the message only; the archive still counts as failed.
      if (!options.errorSkip) {
        ui::Prompt::Message(owner, L"対応していない形式のファイルです", ui::kProgramName, MB_OK | MB_ICONSTOP);
      }
      return false;
  }
  // Reached only by a kind outside the cases above, since each of them returns.
  return false;
}

}  // namespace BatchCommandLines
