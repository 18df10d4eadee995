/*
 * Gives one test its own control file and journal, and announces the control file through an
 * environment variable that programs started meanwhile inherit. Settings are held in memory and
 * the whole file is rewritten on each change, while the journal is read from disk again at every
 * query.
 */
#include "support/standins.h"

#include <windows.h>

#include "common/text.h"

namespace testing_support {

StandinSession::StandinSession() : controlPath_(dir_ / L"control.ini"), journalPath_(dir_ / L"journal.txt") {
  control_.journal = text::ToAnsi(journalPath_);
  WriteFileBytes(controlPath_, control_.Text());
  SetEnvironmentVariableW(L"TLWK_STANDINS", controlPath_.c_str());
}

StandinSession::~StandinSession() { SetEnvironmentVariableW(L"TLWK_STANDINS", nullptr); }

std::wstring StandinSession::WriteArchive(const std::wstring& name, const standin::Archive& archive) const {
  const std::wstring path = dir_ / name;
  WriteFileBytes(path, standin::Serialize(archive));
  return path;
}

void StandinSession::SetControl(const std::string& section, const std::string& key, const std::string& value) {
  control_.Set(section, key, value);
  WriteFileBytes(controlPath_, control_.Text());
}

std::vector<standin::JournalLine> StandinSession::Journal() const {
  return standin::ParseJournal(ReadFileBytes(journalPath_));
}

standin::JournalLine StandinSession::LastCall() const {
  const auto lines = Journal();
  return lines.empty() ? standin::JournalLine{} : lines.back();
}

// With the file gone, ReadFileBytes yields no bytes, so the next Journal() parses an empty text.
void StandinSession::ClearJournal() const { DeleteFileW(journalPath_.c_str()); }

}  // namespace testing_support
