#include "settings/file_associations.h"

#include <algorithm>

#include "common/text.h"

namespace Registry_Link {

using ShellRegistry::ClassesRoot;
using ShellRegistry::ReadResult;
using ShellRegistry::ReadStatus;

const std::array<const wchar_t*, kTypeCount> kTypeCodes = {
    L"LZH", L"ZIP", L"CAB", L"GCA", L"RAR", L"7Z",  L"YZ1", L"ARJ",   L"TAR", L"GZ",  L"Z", L"BZ2",
    L"BZA", L"GZA", L"BEL", L"IMP", L"KTY", L"ACE", L"YZ2", L"YZ2A6", L"HKI", L"PQA", L"RK"};

namespace {

bool IsType(const std::wstring& code) {
  return std::any_of(kTypeCodes.begin(), kTypeCodes.end(), [&](const wchar_t* known) { return code == known; });
}

std::wstring Extension(const std::wstring& code) { return L"." + text::Lower(code); }

// A value that cannot be read and a stored "-1" both read as "-1", as the settings window always
// has; `Unreadable` is kept apart by the caller where overwriting would lose what is there.
bool Blank(const ReadResult& read) {
  return read.status != ReadStatus::Value || read.text.empty() || read.text == L"-1";
}

// Writes the value when it differs from what is stored.
bool Refresh(ClassesRoot& registry, const std::wstring& key, const std::wstring& wanted) {
  const ReadResult stored = registry.Read(key, L"");
  if (stored.status == ReadStatus::Value && stored.text == wanted) return true;
  return registry.Write(key, L"", wanted);
}

}  // namespace

std::wstring ClassName(const std::wstring& code) { return IsType(code) ? L"Tallowick_" + code : L""; }

std::wstring OpenCommand(const ProgramTarget& target) {
  return L"\"" + target.programFile + L"\" " + (target.mode != 0 ? L"/DDMODE " : L"") + L"\"%1\"";
}

std::wstring IconText(const ProgramTarget& target) { return target.programFolder + L"AcrFile1.ico,0"; }

bool RegisterExtension(ClassesRoot& registry, const std::wstring& code, const ProgramTarget& target) {
  if (!IsType(code)) return true;
  const std::wstring extension = Extension(code);
  const std::wstring className = ClassName(code);
  const ReadResult current = registry.Read(extension, L"");
  // A key that is there but hidden from us may belong to anyone: taking it would lose its class.
  if (current.status == ReadStatus::Unreadable) return false;
  bool ok = true;
  if (current.status != ReadStatus::Value || current.text != className) {
    if (!Blank(current)) {
      // The previous class must be kept before the extension is taken from it.
      if (!registry.Write(extension, kBackupValue, current.text)) return false;
    }
    ok = registry.Write(extension, L"", className);
  }
  if (Blank(registry.Read(className, L""))) ok = registry.Write(className, L"", code + L" Files") && ok;
  ok = Refresh(registry, className + L"\\shell\\open\\command", OpenCommand(target)) && ok;
  ok = Refresh(registry, className + L"\\DefaultIcon", IconText(target)) && ok;
  return ok;
}

bool UnregisterExtension(ClassesRoot& registry, const std::wstring& code) {
  if (!IsType(code)) return true;
  const std::wstring extension = Extension(code);
  const ReadResult current = registry.Read(extension, L"");
  if (current.status == ReadStatus::Unreadable) return false;
  if (current.status != ReadStatus::Value || current.text != ClassName(code)) return true;
  const ReadResult backup = registry.Read(extension, kBackupValue);
  if (backup.status == ReadStatus::Unreadable) return false;
  return registry.Write(extension, L"", Blank(backup) ? L"" : backup.text);
}

std::vector<std::wstring> ApplyFileAssociations(ClassesRoot& registry, const std::array<bool, kTypeCount>& wanted,
                                                const ProgramTarget& target) {
  std::vector<std::wstring> failed;
  for (size_t i = 0; i < kTypeCount; ++i) {
    const std::wstring code = kTypeCodes[i];
    const bool ok = wanted[i] ? RegisterExtension(registry, code, target) : UnregisterExtension(registry, code);
    if (!ok) failed.push_back(code);
  }
  registry.NotifyAssociationsChanged();
  return failed;
}

std::array<bool, kTypeCount> LoadAssociationStates(ClassesRoot& registry) {
  std::array<bool, kTypeCount> states{};
  for (size_t i = 0; i < kTypeCount; ++i) {
    const std::wstring code = kTypeCodes[i];
    const ReadResult current = registry.Read(Extension(code), L"");
    states[i] = current.status == ReadStatus::Value && current.text == ClassName(code);
  }
  return states;
}

}  // namespace Registry_Link
