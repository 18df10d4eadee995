/*
 * Tallies the hostile cases by group and turns each fault into a test failure. Count updates the
 * group's row under a mutex, then raises the expectations. When the tests have run, googletest
 * calls TearDown on the registered environment, which formats the rows and a total, prints them
 * and writes the same text to a file. Registration happens during static initialization, so no
 * test has to ask for the table.
 */
#include "suite_table.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "support/test_support.h"

namespace hostile {
namespace {

struct Row {
  int tried = 0, differed = 0, lost = 0, crashed = 0;
};

std::mutex lock;
// The local static is built on first use, so the rows do not depend on static initialization
// order. The map keeps the groups sorted by name in the table.
std::map<std::string, Row>& Rows() {
  static std::map<std::string, Row> rows;
  return rows;
}

// A row at these widths takes 109 characters with its newline. The widths are minimums, so a
// longer name pushes the columns right, and snprintf stops at 159 characters.
std::string Line(const std::string& name, const Row& row) {
  char line[160];
  snprintf(line, sizeof(line), "| %-24s | %11d | %17d | %24d | %16d |\n", name.c_str(), row.tried, row.differed,
           row.lost, row.crashed);
  return line;
}

class TablePrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    std::string table =
        "| group                    | cases tried | commands differed | archives or settings lost | crashes or hangs |\n"
        "|--------------------------|-------------|-------------------|---------------------------|------------------|\n";
    Row total;
    {
      std::lock_guard guard(lock);
      for (const auto& [name, row] : Rows()) {
        table += Line(name, row);
        total.tried += row.tried;
        total.differed += row.differed;
        total.lost += row.lost;
        total.crashed += row.crashed;
      }
    }
    table += Line("all", total);
    fputs(table.c_str(), stdout);
    fflush(stdout);
    testing_support::WriteFileBytes(testing_support::ProgramFolder() + L"hostile_table.txt", table);
  }
};

// googletest owns and deletes the environment; the variable exists so that the call runs before
// main.
const auto* const printer = ::testing::AddGlobalTestEnvironment(new TablePrinter);

}  // namespace

void Count(const std::string& group, const std::string& what, const CaseResult& result) {
  {
    std::lock_guard guard(lock);
    Row& row = Rows()[group];
    ++row.tried;
    // A bool adds 0 or 1, so one case can raise several columns while tried grows by one.
    row.differed += result.commandDiffered;
    row.lost += result.lost;
    row.crashed += result.crashedOrHung;
  }
  // EXPECT rather than ASSERT, so a case with several faults reports each of them.
  EXPECT_FALSE(result.commandDiffered) << group << ": " << what << ": a command differed from its expected form";
  EXPECT_FALSE(result.lost) << group << ": " << what << ": an archive, file or setting was lost";
  EXPECT_FALSE(result.crashedOrHung) << group << ": " << what << ": a crash or a hang";
}

}  // namespace hostile
