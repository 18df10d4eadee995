// The stand-ins of the outside components, pointed at a control file and a journal of the test's
// own for as long as a StandinSession lives.
#pragma once

#include <string>
#include <vector>

#include "standins/standin_archive.h"
#include "support/test_support.h"

namespace testing_support {

class StandinSession {
 public:
  StandinSession();   // writes the control file and points the environment at it
  ~StandinSession();  // points the environment away again
  StandinSession(const StandinSession&) = delete;
  StandinSession& operator=(const StandinSession&) = delete;

  const TempDir& Folder() const { return dir_; }
  const std::wstring& ControlPath() const { return controlPath_; }
  const std::wstring& JournalPath() const { return journalPath_; }

  // Writes a fixture archive into the session's folder and answers its path.
  std::wstring WriteArchive(const std::wstring& name, const standin::Archive& archive) const;
  void SetControl(const std::string& section, const std::string& key, const std::string& value);
  std::vector<standin::JournalLine> Journal() const;
  // The journal's last line, or an empty one.
  standin::JournalLine LastCall() const;
  void ClearJournal() const;

 private:
  TempDir dir_;
  std::wstring controlPath_;
  std::wstring journalPath_;
  standin::Control control_;
};

}  // namespace testing_support
