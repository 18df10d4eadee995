// A registry of text values in memory that records every write, with keys that cannot be read and
// keys whose writes are refused, as a user without rights to the classes root meets them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/classes_root.h"

class RecordingRegistry : public ShellRegistry::ClassesRoot {
 public:
  using Name = std::pair<std::wstring, std::wstring>;  // key, value name ("" is the default value)

  std::map<Name, std::wstring> values;
  std::set<std::wstring> keys;        // keys that exist, values or not
  std::set<std::wstring> unreadable;  // keys that exist but cannot be read
  std::set<std::wstring> refused;     // keys whose writes fail
  std::vector<Name> writes;
  std::vector<std::wstring> deletions;
  int notices = 0;

  void Set(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    keys.insert(key);
    values[{key, name}] = text;
  }
  std::wstring Get(const std::wstring& key, const std::wstring& name = L"") const {
    const auto it = values.find({key, name});
    return it == values.end() ? L"<none>" : it->second;
  }

  ShellRegistry::ReadResult Read(const std::wstring& key, const std::wstring& name) override {
    using ShellRegistry::ReadStatus;
    if (unreadable.count(key)) return {ReadStatus::Unreadable, {}};
    const auto it = values.find({key, name});
    if (it == values.end()) return {ReadStatus::Missing, {}};
    return {ReadStatus::Value, it->second};
  }
  bool Write(const std::wstring& key, const std::wstring& name, const std::wstring& text) override {
    if (refused.count(key)) return false;
    writes.push_back({key, name});
    Set(key, name, text);
    return true;
  }
  bool DeleteKey(const std::wstring& key) override {
    if (!keys.count(key)) return false;
    for (const auto& [name, text] : values) {
      if (name.first.starts_with(key + L"\\")) return false;  // has a subkey
    }
    deletions.push_back(key);
    keys.erase(key);
    std::erase_if(values, [&](const auto& entry) { return entry.first.first == key; });
    return true;
  }
  void NotifyAssociationsChanged() override { ++notices; }
};
