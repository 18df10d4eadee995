// The two console archivers, rk.exe and yz2dec.exe: where they are, the arguments they are given,
// and how they are run. The callers build their lines from these pieces.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ConsoleArchivers {

// The programs, in the folders the presence probe recorded.
std::wstring RkProgram();
std::wstring Yz2DecProgram();

// A path as one argument of rk.exe or yz2dec.exe, which read their lines by the C runtime's rules:
// in quotes (always, or when it holds a blank), closing backslashes doubled so that the quote still
// closes.
std::wstring Quoted(const std::wstring& text);
std::wstring QuotedIfBlank(const std::wstring& text);

// Arguments of the runs whose output is read.
std::wstring RkVersionArguments();
std::wstring RkCheckArguments(const std::wstring& archive);
std::wstring RkListArguments(const std::wstring& archive);
std::wstring Yz2VersionArguments();
std::wstring Yz2CheckArguments(const std::wstring& archive);
std::wstring Yz2ListArguments(const std::wstring& archive);

// Switch fragments of the extraction lines.
std::wstring RkVerb(bool flat);                    // " -e -y " / " -x -y "
std::wstring RkOverwrite(bool confirmOverwrite);   // "-O " without confirmation
std::wstring Yz2Overwrite(bool confirmOverwrite);  // "-y " without confirmation

// The batch's extraction lines; an rk archive and a self-extracting one alike. Each starts with its
// program's full path in quotes.
std::wstring RkExtractLine(bool flat, bool confirmOverwrite, const std::wstring& target, const std::wstring& archive);
std::wstring Yz2ExtractLine(bool confirmOverwrite, const std::wstring& target, const std::wstring& archive);
// The viewer's extraction of one entry (named with "/" separators) of an rk archive.
std::wstring RkEntryExtractLine(bool flat, bool confirmOverwrite, const std::wstring& target,
                                const std::wstring& archive, const std::wstring& entry);
// Adding the files of an "@" list file to an rk archive.
std::wstring RkAddLine(const std::wstring& archive, const std::wstring& listFile);

// Runs a console archiver's line hidden and waits for it, windows working meanwhile. True when its
// process ran and ended with exit code 0; `exitCode` receives the code when there was one.
bool RunAndWait(const std::wstring& commandLine, HWND owner, std::optional<DWORD>* exitCode = nullptr);

}  // namespace ConsoleArchivers
