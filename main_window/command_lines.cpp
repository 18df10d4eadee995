/*
 * Picks the archiver that serves an archive's type code, writes its command line and runs it.
 * BuildExtraction only returns an ExtractionStep; RunExtraction later switches on the step's kind,
 * hands it to a library, the ACE function or a console program, and turns the result into an
 * Outcome with a cause for the log. Extractor goes through BuildExtraction too, so the route it
 * reports follows the same rules as the step that is run. Presence flags and settings are read
 * while a step is built.
 */
#include "main_window/command_lines.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "archivers/ace_extraction.h"
#include "archivers/archive_information.h"
#include "archivers/console_archivers.h"
#include "common/library_line.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "ui/prompt.h"

namespace BatchCommandLines {
namespace {

using ArchiveTypes::Archiver;
using Kind = ExtractionStep::Kind;

using ArchiveTypes::ExtractSwitches;

using LibraryLine::Quoted;
using LibraryLine::ArchiveAndFolder;

ExtractionStep LibraryStep(Archiver archiver, std::wstring commandLine, bool flat) {
  ExtractionStep step;
  step.kind = Kind::Library;
  step.archiver = archiver;
  step.commandLine = std::move(commandLine);
  step.flat = flat;
  return step;
}

// The parts are joined without separators, so each must bring its own blanks, as the "-y " from
// SelfExtractor does. The archiver must be one with extract switches, since its row is
// dereferenced here.
ExtractionStep Standard(Archiver archiver, const std::wstring& overwrite, const std::wstring& archive,
                        const std::wstring& target, const StepOptions& options) {
  const ExtractSwitches& row = *ArchiveTypes::Info(archiver).extract;
  // A lead of the row's own wins; without one, the flat option picks between "r " and "r  ", which
  // differ only in the second blank.
  const wchar_t* lead = row.lead ? row.lead : (options.flat ? L"r " : L"r  ");
  return LibraryStep(
      archiver,
      (options.flat ? row.verbFlat : row.verbKeep) + overwrite + lead + ArchiveAndFolder(archive, target) + row.tail,
      options.flat);
}

ExtractionStep Standard(Archiver archiver, const std::wstring& archive, const std::wstring& target,
                        const StepOptions& options) {
  const ExtractSwitches& row = *ArchiveTypes::Info(archiver).extract;
  return Standard(archiver, options.confirmOverwrite ? row.confirm : row.overwrite, archive, target, options);
}

// The archiver stays None, which is how Extractor's caller learns that nothing will extract the
// archive.
ExtractionStep Step(Kind kind) {
  ExtractionStep step;
  step.kind = kind;
  return step;
}

// `flat` stays false even when the options ask for it, so Extractor reports this route as one that
// keeps folders.
ExtractionStep AceStep(const std::wstring& archive, const std::wstring& target) {
  ExtractionStep step;
  step.kind = Kind::AceLibrary;
  step.archiver = Archiver::UnAceV2;
  step.archive = archive;
  step.target = target;
  return step;
}

ExtractionStep Console(Archiver archiver, std::wstring commandLine, bool flat) {
  ExtractionStep step;
  step.kind = Kind::Console;
  step.archiver = archiver;
  step.commandLine = std::move(commandLine);
  step.flat = flat;
  return step;
}

// A library that runs only when it is present.
ExtractionStep IfPresent(Archiver archiver, const std::wstring& archive, const std::wstring& target,
                         const StepOptions& options) {
  return ArchiveTypes::IsPresent(archiver) ? Standard(archiver, archive, target, options) : Step(Kind::NotRun);
}

// A self-extractor: the library that accepted it in the probe, without testing its flag again.
ExtractionStep SelfExtractor(const std::wstring& archive, const std::wstring& target, const StepOptions& options) {
  const ArchiveTypes::TypeRow* row = ArchiveTypes::FindSfxType(ArchiveInformation::GetSfxArchiveType(archive));
  if (!row || !row->sfxExtracted) return Step(Kind::NotRun);
  switch (row->archiver) {
    case Archiver::UnLha32:  // its own overwrite switch here
      return Standard(Archiver::UnLha32, options.confirmOverwrite ? L"" : L"-y ", archive, target, options);
    case Archiver::UnAce32: return AceStep(archive, target);
    case Archiver::RkExe:
      if (!programContext().IsRKEXE) return Step(Kind::NotRun);
      return Console(Archiver::RkExe,
                     ConsoleArchivers::RkExtractLine(options.flat, options.confirmOverwrite, target, archive),
                     options.flat);
    default: return Standard(row->archiver, archive, target, options);
  }
}

// An archiver's code for the log: decimal, and its 32 bits in hex.
std::wstring CodeText(uint32_t code) {
  wchar_t hex[16] = {};
  swprintf(hex, 16, L"0x%X", code);
  // The signed cast shows a negative library code as such: 0xFFFFFFFF gives "-1 (0xFFFFFFFF)",
  // while 32800 gives "32800 (0x8020)".
  return std::to_wstring(static_cast<int32_t>(code)) + L" (" + hex + L")";
}

Outcome LibraryOutcome(int code) {
  if (code == 0) return {true, L""};
  return {false, L" : Extract Error! Archiver DLL returned " + CodeText(static_cast<uint32_t>(code))};
}

}  // namespace

ExtractionStep BuildExtraction(const std::wstring& typeCode, const std::wstring& archive, const std::wstring& target,
                               const StepOptions& options) {
  // A self-extractor leaves before the table lookup, since its archiver follows from probing the
  // file and not from the extension.
  if (typeCode == L"EXE") return SelfExtractor(archive, target, options);
  const ArchiveTypes::TypeRow* row = ArchiveTypes::FindExtractionType(typeCode);
  if (!row) return Step(Kind::Unsupported);
  const ProgramContext& f = programContext();
  switch (row->archiver) {
    case Archiver::None: return Step(Kind::Unsupported);
    case Archiver::UnZip32:
      // A zip route other than SevenZip32 falls back to UnZip32.
      return IfPresent(options.zipRoute == Archiver::SevenZip32 ? Archiver::SevenZip32 : Archiver::UnZip32, archive,
                       target, options);
    case Archiver::Yz2Dec:
      if (!f.IsYz2DEC) return Step(Kind::NotRun);
      // Its line always carries "-j": every entry lands straight in the target.
      return Console(Archiver::Yz2Dec, ConsoleArchivers::Yz2ExtractLine(options.confirmOverwrite, target, archive),
                     true);
    case Archiver::Tar32:
      if (!f.IsTAR32) return Step(Kind::NotRun);
      return LibraryStep(Archiver::Tar32,
                         std::wstring(options.flat ? L"-x --use-directory=0 " : L"-x --use-directory=1 ") +
                             ArchiveAndFolder(archive, target),
                         options.flat);
    case Archiver::UnBel32:
      if (!f.IsUnBEL32) return Step(Kind::NotRun);
      // No verb: the library extracts its one entry, without folders.
      return LibraryStep(Archiver::UnBel32, L" " + ArchiveAndFolder(archive, target), true);
    // With folders kept and no confirmation the line starts "x -q2 -b"; with confirmation it
    // starts "x  -b".
    case Archiver::Paqar32:
      if (!f.IsPaqar32) return Step(Kind::NotRun);
      // The target comes first, without a closing backslash.
      return LibraryStep(Archiver::Paqar32,
                         std::wstring(options.flat ? L"e " : L"x ") + (options.confirmOverwrite ? L"" : L"-q2") +
                             L" -b" + Quoted(target) + L" " + Quoted(archive),
                         options.flat);
    case Archiver::UnAce32:
      // UnAce32 runs only when the setting is on and overwriting is to be confirmed, and it then
      // needs both presence flags. With the setting at 1 but confirmation off, control falls
      // through to the ACE V2 step below.
      if (Module4::ReadSettingInt(Setting::General::UseUNACE32) != 0 && options.confirmOverwrite) {
        if (!f.IsUnACE32 || !f.IsUnACEV2) return Step(Kind::NotRun);
        return Standard(Archiver::UnAce32, archive, target, options);
      }
      return f.IsUnACEV2 ? AceStep(archive, target) : Step(Kind::NotRun);
    case Archiver::RkExe:
      if (!f.IsRKEXE) return Step(Kind::NotRun);
      return Console(Archiver::RkExe,
                     ConsoleArchivers::RkExtractLine(options.flat, options.confirmOverwrite, target, archive),
                     options.flat);
    default: return IfPresent(row->archiver, archive, target, options);
  }
}

Route Extractor(const std::wstring& typeCode, const std::wstring& archive, const StepOptions& options) {
  // The target is empty because the command line is thrown away; only the archiver and `flat` are
  // kept. For "EXE" this still probes the file, so the archive path must be the real one. The
  // answer matches a later step only while flags, settings and options stay as they are.
  const ExtractionStep step = BuildExtraction(typeCode, archive, L"", options);
  return {step.archiver, step.flat};
}

Outcome RunExtraction(const ExtractionStep& step, const StepOptions& options, HWND owner) {
  switch (step.kind) {
    case Kind::Library: {
      // The caller gives paths the code page holds; a line that still cannot be held is not run.
      const std::optional<std::string> line = text::ToAnsiExact(step.commandLine);
      if (!line) return {false, L" : Name cannot be passed to the archiver!"};
      return LibraryOutcome(ArchiveTypes::Library(step.archiver).Command(owner, *line));
    }
    case Kind::AceLibrary:
      // This function takes the two paths and a mask instead of a command line, so nothing is
      // converted to the code page at this point.
      return LibraryOutcome(ArchiverDLL_ACEV2::ExtractByUnACEV2(step.archive, L"*.*", step.target));
    case Kind::Console: {
      std::optional<DWORD> exitCode;
      if (ConsoleArchivers::RunAndWait(step.commandLine, owner, &exitCode)) return {true, L""};
      // No code: it could not be started, or its wait was given up.
      return {false, exitCode ? L" : Extract Error! Archiver EXE returned " + CodeText(*exitCode)
                              : L" : Extract Error! Archiver EXE gave no exit code"};
    }
    case Kind::NotRun: return {false, L" : Archiver DLL is not Exist!"};
    case Kind::Unsupported:
      // Error skip silences the message box only: the outcome is a failure either way, and its
      // cause still goes back to the caller.
      if (!options.errorSkip) {
        ui::Prompt::Message(owner, L"対応していない形式のファイルです", ui::kProgramName, MB_OK | MB_ICONSTOP);
      }
      return {false, L" is not Archive!"};
  }
  // Each kind returns inside the switch, so only a value outside the enum gets here.
  return {false, L" : Internal Error."};
}

}  // namespace BatchCommandLines
