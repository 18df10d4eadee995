// The archiver libraries' form of the paths on their command lines, and what no command line can
// carry. The console archivers' own form is ConsoleArchivers::Quoted.
#pragma once

#include <string>

namespace LibraryLine {

// A path as one argument: in double quotes, as it is. The libraries end a quoted argument at the
// next quote and take a backslash before it as it stands.
std::wstring Quoted(const std::wstring& path);

// A target folder: in double quotes, with the closing backslash that says "into this folder".
std::wstring QuotedFolder(const std::wstring& folder);

// The archive and the target folder as most extraction lines name them: Quoted, a blank, QuotedFolder.
std::wstring ArchiveAndFolder(const std::wstring& archive, const std::wstring& folder);

// Whether a path holds what no command line can carry: a double quote, which would end its quoted
// argument early, or a control character.
bool HasUnsafeCharacters(const std::wstring& path);

}  // namespace LibraryLine
