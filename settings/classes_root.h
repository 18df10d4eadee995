// The registry under HKEY_CLASSES_ROOT as the shell integration sees it: a read tells a missing key
// or value apart from one that is there but cannot be read, so that nothing the program cannot see
// is ever overwritten. Tests hand in a recording registry instead of the system's.
#pragma once

#include <string>

namespace ShellRegistry {

enum class ReadStatus { Value, Missing, Unreadable };

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::wstring text;  // the stored text when status is Value
};

class ClassesRoot {
 public:
  virtual ~ClassesRoot() = default;
  // A text value (REG_SZ); an empty value name addresses the key's default value.
  virtual ReadResult Read(const std::wstring& key, const std::wstring& valueName) = 0;
  // Stores a text value, creating the missing keys on the way; false when it could not be stored.
  virtual bool Write(const std::wstring& key, const std::wstring& valueName, const std::wstring& text) = 0;
  // Removes a key that has no subkeys; false when it is not there or cannot be removed.
  virtual bool DeleteKey(const std::wstring& key) = 0;
  // Tells the shell that file associations changed, so that it refreshes its icons and verbs.
  virtual void NotifyAssociationsChanged() = 0;
};

// The system's HKEY_CLASSES_ROOT, through the wide registry calls.
class SystemClassesRoot : public ClassesRoot {
 public:
  ReadResult Read(const std::wstring& key, const std::wstring& valueName) override;
  bool Write(const std::wstring& key, const std::wstring& valueName, const std::wstring& text) override;
  bool DeleteKey(const std::wstring& key) override;
  void NotifyAssociationsChanged() override;
};

}  // namespace ShellRegistry
