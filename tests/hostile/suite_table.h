// The hostile-input and fault suite's one table: every case counts itself here, and the table is
// printed when the test program ends (and kept beside it as hostile_table.txt, which tools/test.sh
// shows after the tests).
#pragma once

#include <string>

namespace hostile {

struct CaseResult {
  bool commandDiffered = false;  // a command differed from its expected form, or ran where a refusal was due
  bool lost = false;             // an archive, a file or a setting was lost or changed that should not be
  bool crashedOrHung = false;    // a process crashed or stopped answering
};

// Counts one case of `group` ("queued names", "stored files"...). Each fault also fails the running
// test, with `what` naming the case.
void Count(const std::string& group, const std::string& what, const CaseResult& result);

}  // namespace hostile
