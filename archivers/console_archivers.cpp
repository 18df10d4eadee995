#include "archivers/console_archivers.h"

#include "common/execute.h"
#include "common/paths.h"
#include "common/program_context.h"

namespace ConsoleArchivers {
namespace {

// rk.exe and yz2dec.exe read their arguments by the C runtime's rules, where backslashes right
// before a quote escape it: "C:\" would swallow its closing quote and the rest of the line with it.
// Doubled, that run reads back as it was. Elsewhere a backslash is literal, and a path holds no quote.
std::wstring ForRuntime(std::wstring quoted) {
  if (quoted.size() < 2 || quoted.front() != L'"' || quoted.back() != L'"') return quoted;
  const size_t closing = quoted.size() - 1;
  const size_t trailing = closing - 1 - quoted.find_last_not_of(L'\\', closing - 1);
  quoted.insert(closing, trailing, L'\\');
  return quoted;
}

// A program's full path as the first part of its line: always in quotes, so that nothing reads the
// first word of a path with a blank as the program. The runtime reads this part up to the next quote.
std::wstring ProgramPart(const std::wstring& program) { return L"\"" + program + L"\""; }

}  // namespace

std::wstring Quoted(const std::wstring& text) { return ForRuntime(L"\"" + text + L"\""); }

// In quotes when it holds a blank, whatever its length, else as it is.
std::wstring QuotedIfBlank(const std::wstring& text) { return ForRuntime(Module5::QuotePathSpaces(text)); }

std::wstring RkProgram() { return programContext().RKEXEPath + L"rk.exe"; }
std::wstring Yz2DecProgram() { return programContext().YZ2DECPath + L"yz2dec.exe"; }

std::wstring RkVersionArguments() { return L""; }
std::wstring RkCheckArguments(const std::wstring& archive) { return L"-i " + QuotedIfBlank(archive); }
std::wstring RkListArguments(const std::wstring& archive) { return L"-va " + QuotedIfBlank(archive); }
std::wstring Yz2VersionArguments() { return L""; }
std::wstring Yz2CheckArguments(const std::wstring& archive) { return L"-t " + QuotedIfBlank(archive); }
std::wstring Yz2ListArguments(const std::wstring& archive) { return L"-l " + QuotedIfBlank(archive); }

std::wstring RkVerb(bool flat) { return flat ? L" -e -y " : L" -x -y "; }
std::wstring RkOverwrite(bool confirmOverwrite) { return confirmOverwrite ? L"" : L"-O "; }
std::wstring Yz2Overwrite(bool confirmOverwrite) { return confirmOverwrite ? L"" : L"-y "; }

std::wstring RkExtractLine(bool flat, bool confirmOverwrite, const std::wstring& target, const std::wstring& archive) {
  return ProgramPart(RkProgram()) + RkVerb(flat) + RkOverwrite(confirmOverwrite) + L"-D" + Quoted(target) + L" " +
         Quoted(archive);
}

std::wstring RkEntryExtractLine(bool flat, bool confirmOverwrite, const std::wstring& target,
                                const std::wstring& archive, const std::wstring& entry) {
  return RkExtractLine(flat, confirmOverwrite, target, archive) + L" " + Quoted(entry);
}

std::wstring Yz2ExtractLine(bool confirmOverwrite, const std::wstring& target, const std::wstring& archive) {
  return ProgramPart(Yz2DecProgram()) + L" " + Yz2Overwrite(confirmOverwrite) + L"-d" + QuotedIfBlank(target) + L" " +
         QuotedIfBlank(archive) + L" -j";
}

std::wstring RkAddLine(const std::wstring& archive, const std::wstring& listFile) {
  return ProgramPart(RkProgram()) + L" -a -p0 -mx3 " + Quoted(archive) + L" " + Quoted(L"@" + listFile);
}

bool RunAndWait(const std::wstring& commandLine, HWND owner, std::optional<DWORD>* exitCode) {
  cExecute launcher;
  const bool started = launcher.ShellX(commandLine, SW_HIDE, owner, true);
  if (exitCode) *exitCode = launcher.ExitCode();
  // A start that gave no process, or a wait given up, gives no exit code, and is no success.
  return started && !launcher.Abandoned() && launcher.ExitCode() == 0u;
}

}  // namespace ConsoleArchivers
