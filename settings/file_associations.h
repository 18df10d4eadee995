// The file associations of the archive types (Registry_Link): an extension whose box is on is
// pointed at the program's class, one whose box is off is given back to the class it had before,
// and only while it still belongs to the program. Nothing is ever deleted.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings/classes_root.h"

namespace Registry_Link {

inline constexpr size_t kTypeCount = 23;

// The type codes in the order in which they are applied.
extern const std::array<const wchar_t*, kTypeCount> kTypeCodes;

// The value that keeps the class an extension had before the program took it.
inline constexpr wchar_t kBackupValue[] = L"TlwkBk";

struct ProgramTarget {
  std::wstring programFile;    // the running program's full path
  std::wstring programFolder;  // its folder, with a trailing backslash
  int mode = 0;                // [EXTENSION] Mode: 0 plain start, otherwise with "/DDMODE"
};

// "Tallowick_" and the code; "" for a code that is not one of the types.
std::wstring ClassName(const std::wstring& code);
// The open command and the icon text of the class keys.
std::wstring OpenCommand(const ProgramTarget& target);
std::wstring IconText(const ProgramTarget& target);

// Each returns false when a value it had to write could not be written, or when the extension key
// exists but cannot be read (it is then left alone). An unknown code does nothing and gives true.
bool RegisterExtension(ShellRegistry::ClassesRoot& registry, const std::wstring& code, const ProgramTarget& target);
bool UnregisterExtension(ShellRegistry::ClassesRoot& registry, const std::wstring& code);

// Applies the 23 boxes (wanted[i] for kTypeCodes[i]) in order and tells the shell when anything
// may have changed. Returns the codes of the types that could not be set as wished.
std::vector<std::wstring> ApplyFileAssociations(ShellRegistry::ClassesRoot& registry,
                                                const std::array<bool, kTypeCount>& wanted,
                                                const ProgramTarget& target);

// Whether each extension (in kTypeCodes order) currently belongs to the program.
std::array<bool, kTypeCount> LoadAssociationStates(ShellRegistry::ClassesRoot& registry);

}  // namespace Registry_Link
