// The file associations and the folder right-click entry over a recording registry.
#include <gtest/gtest.h>

#include <functional>

#include "recording_registry.h"
#include "settings/file_associations.h"
#include "settings/folder_right_click.h"
#include "settings/running_program.h"

namespace {

using Registry_Link::ProgramTarget;
using Name = RecordingRegistry::Name;

// The last field is the mode: 0 expects the plain command and 1 in kEasy expects the /DDMODE
// switch. The file is called Renamed.exe so that the expected commands hold only if they are built
// from the path passed in, not from a fixed program name.
const ProgramTarget kPlain{L"C:\\Tools\\Tlwk\\Renamed.exe", L"C:\\Tools\\Tlwk\\", 0};
const ProgramTarget kEasy{L"C:\\Tools\\Tlwk\\Renamed.exe", L"C:\\Tools\\Tlwk\\", 1};
// Both the program path and %1 carry their own quotes, so a path with spaces stays one argument
// when the shell puts the clicked file in place of %1.
const std::wstring kPlainCommand = L"\"C:\\Tools\\Tlwk\\Renamed.exe\" \"%1\"";
const std::wstring kEasyCommand = L"\"C:\\Tools\\Tlwk\\Renamed.exe\" /DDMODE \"%1\"";
const std::wstring kIcon = L"C:\\Tools\\Tlwk\\AcrFile1.ico,0";

const Name kZip{L".zip", L""};
const Name kZipBackup{L".zip", L"TlwkBk"};
const Name kZipClass{L"Tallowick_ZIP", L""};
const Name kZipCommand{L"Tallowick_ZIP\\shell\\open\\command", L""};
const Name kZipIcon{L"Tallowick_ZIP\\DefaultIcon", L""};

// Stores the four values that a finished ZIP registration leaves behind. It goes through Set, not
// Write, so the log stays empty and a case sees only what the code under test wrote. The command
// is a parameter because it is the value that differs between modes.
void OursComplete(RecordingRegistry& r, const std::wstring& command) {
  r.Set(L".zip", L"", L"Tallowick_ZIP");
  r.Set(L"Tallowick_ZIP", L"", L"ZIP Files");
  r.Set(kZipCommand.first, L"", command);
  r.Set(kZipIcon.first, L"", kIcon);
}

// One row of the table. The write log is compared whole, so an extra, missing or reordered write
// fails the row. The values in after are spot checks: a value not listed there is not looked at.
struct AssociationCase {
  const char* name;
  std::function<void(RecordingRegistry&)> setup;
  std::function<bool(RecordingRegistry&)> act;
  bool result;
  // Refused writes do not appear, because the registry returns before logging them.
  std::vector<Name> writes;  // in order
  std::vector<std::pair<Name, std::wstring>> after;
};

TEST(FileAssociations, Table) {
  // The returned lambda copies the target, so it does not depend on the reference parameter after
  // this call ends. Only the pointer is copied for the code, which is enough because the codes are
  // string literals.
  auto on = [](const wchar_t* code, const ProgramTarget& target = kPlain) {
    return [=](RecordingRegistry& r) { return Registry_Link::RegisterExtension(r, code, target); };
  };
  auto off = [](const wchar_t* code) {
    return [=](RecordingRegistry& r) { return Registry_Link::UnregisterExtension(r, code); };
  };
  auto none = [](RecordingRegistry&) {};
  const AssociationCase cases[] = {
      {"no key, box on",
       none,
       on(L"ZIP"),
       true,
       {kZip, kZipClass, kZipCommand, kZipIcon},
       {{kZip, L"Tallowick_ZIP"},
        {kZipBackup, L"<none>"},
        {kZipClass, L"ZIP Files"},
        {kZipCommand, kPlainCommand},
        {kZipIcon, kIcon}}},
      {"another program's class, box on: kept first, then taken",
       [](RecordingRegistry& r) { r.Set(L".zip", L"", L"Other.Zip"); },
       on(L"ZIP"),
       true,
       {kZipBackup, kZip, kZipClass, kZipCommand, kZipIcon},
       {{kZip, L"Tallowick_ZIP"}, {kZipBackup, L"Other.Zip"}}},
      {"ours with the mode changed: only the command",
       [](RecordingRegistry& r) { OursComplete(r, kPlainCommand); },
       on(L"ZIP", kEasy),
       true,
       {kZipCommand},
       {{kZipCommand, kEasyCommand}}},
      {"ours and up to date: nothing",
       [](RecordingRegistry& r) { OursComplete(r, kPlainCommand); },
       on(L"ZIP"),
       true,
       {},
       {}},
      {"another program owns it, box off: nothing",
       [](RecordingRegistry& r) {
         // A backup is present too, so the row shows that an old saved class is not brought back
         // over a class that belongs to someone else.
         r.Set(L".zip", L"", L"Other.Zip");
         r.Set(L".zip", L"TlwkBk", L"Older.Zip");
       },
       off(L"ZIP"),
       true,
       {},
       {{kZip, L"Other.Zip"}}},
      {"ours, box off: the saved class back, nothing removed",
       [](RecordingRegistry& r) {
         OursComplete(r, kPlainCommand);
         // The row expects a single write, to the default value, so the backup is still stored
         // after it has been restored.
         r.Set(L".zip", L"TlwkBk", L"Other.Zip");
       },
       off(L"ZIP"),
       true,
       {kZip},
       {{kZip, L"Other.Zip"}, {kZipBackup, L"Other.Zip"}, {kZipClass, L"ZIP Files"}, {kZipCommand, kPlainCommand}}},
      {"ours without a saved class, box off: empty",
       [](RecordingRegistry& r) { OursComplete(r, kPlainCommand); },
       off(L"ZIP"),
       true,
       {kZip},
       {{kZip, L""}}},
      {"a customised description is kept",
       [](RecordingRegistry& r) { r.Set(L"Tallowick_ZIP", L"", L"My archives"); },
       on(L"ZIP"),
       true,
       {kZip, kZipCommand, kZipIcon},
       {{kZipClass, L"My archives"}}},
      {"tallowick_zip in other letter case is another class",
       [](RecordingRegistry& r) { r.Set(L".zip", L"", L"tallowick_zip"); },
       on(L"ZIP"),
       true,
       {kZipBackup, kZip, kZipClass, kZipCommand, kZipIcon},
       {{kZipBackup, L"tallowick_zip"}}},
      {"a stored -1 reads as nothing: no backup",
       [](RecordingRegistry& r) { r.Set(L".zip", L"", L"-1"); },
       on(L"ZIP"),
       true,
       {kZip, kZipClass, kZipCommand, kZipIcon},
       {{kZip, L"Tallowick_ZIP"}, {kZipBackup, L"<none>"}}},
      {"7Z",
       none,
       on(L"7Z"),
       true,
       {{L".7z", L""},
        {L"Tallowick_7Z", L""},
        {L"Tallowick_7Z\\shell\\open\\command", L""},
        {L"Tallowick_7Z\\DefaultIcon", L""}},
       {{{L".7z", L""}, L"Tallowick_7Z"}, {{L"Tallowick_7Z", L""}, L"7Z Files"}}},
      {"YZ2A6",
       none,
       on(L"YZ2A6"),
       true,
       {{L".yz2a6", L""},
        {L"Tallowick_YZ2A6", L""},
        {L"Tallowick_YZ2A6\\shell\\open\\command", L""},
        {L"Tallowick_YZ2A6\\DefaultIcon", L""}},
       {{{L".yz2a6", L""}, L"Tallowick_YZ2A6"}, {{L"Tallowick_YZ2A6\\DefaultIcon", L""}, kIcon}}},
      {"an unknown code does nothing", none, on(L"zip"), true, {}, {}},
      {"an unreadable extension key is left alone",
       [](RecordingRegistry& r) {
         // The value is stored before the key is marked unreadable. Read then reports Unreadable,
         // while Get looks straight into the map and can still confirm that the text is unchanged.
         r.Set(L".zip", L"", L"Other.Zip");
         r.unreadable.insert(L".zip");
       },
       on(L"ZIP"),
       false,
       {},
       {{kZip, L"Other.Zip"}}},
      {"an unreadable extension key, box off",
       [](RecordingRegistry& r) {
         OursComplete(r, kPlainCommand);
         r.unreadable.insert(L".zip");
       },
       off(L"ZIP"),
       false,
       {},
       {{kZip, L"Tallowick_ZIP"}}},
      {"a refused backup keeps the other program's class",
       [](RecordingRegistry& r) {
         r.Set(L".zip", L"", L"Other.Zip");
         // Refusal is by key. The empty write log also shows that work stops here: the
         // Tallowick_ZIP keys accept writes, yet none is made. Compare the refused command below,
         // where the icon is still written afterwards.
         r.refused.insert(L".zip");
       },
       on(L"ZIP"),
       false,
       {},
       {{kZip, L"Other.Zip"}}},
      {"a refused command is reported",
       [](RecordingRegistry& r) { r.refused.insert(kZipCommand.first); },
       on(L"ZIP"),
       false,
       {kZip, kZipClass, kZipIcon},
       {}},
  };
  // Each row gets a fresh registry, so no state passes between rows. The checks are EXPECT, not
  // ASSERT, so one failing row does not hide the rest, and the trace names the row that failed.
  for (const AssociationCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRegistry registry;
    c.setup(registry);
    EXPECT_EQ(c.act(registry), c.result);
    EXPECT_EQ(registry.writes, c.writes);
    for (const auto& [name, text] : c.after) EXPECT_EQ(registry.Get(name.first, name.second), text);
  }
}

// Runs one batch with three outcomes: RAR is refused, CAB is unticked while it is ours, and the
// remaining types are set.
TEST(FileAssociations, ApplyReportsTheTypesNotSetAndTellsTheShell) {
  RecordingRegistry registry;
  registry.refused.insert(L".rar");
  registry.Set(L".cab", L"", L"Tallowick_CAB");
  std::array<bool, Registry_Link::kTypeCount> wanted{};
  wanted.fill(true);
  wanted[2] = false;  // CAB: given back
  EXPECT_EQ(Registry_Link::ApplyFileAssociations(registry, wanted, kPlain), std::vector<std::wstring>{L"RAR"});
  // One notice covers the whole batch, and it is sent even though a type failed.
  EXPECT_EQ(registry.notices, 1);
  // No class was saved for .cab, so giving it back leaves an empty default value, not a missing
  // one.
  EXPECT_EQ(registry.Get(L".cab"), L"");
  EXPECT_EQ(registry.Get(L".rk"), L"Tallowick_RK");

  const auto states = Registry_Link::LoadAssociationStates(registry);
  for (size_t i = 0; i < Registry_Link::kTypeCount; ++i) {
    const std::wstring code = Registry_Link::kTypeCodes[i];
    // CAB reads as off because it was given back, and RAR because its write was refused. The other
    // types must read as on, which shows that the refusal did not stop the batch.
    EXPECT_EQ(states[i], code != L"CAB" && code != L"RAR") << i;
  }
}

// One row for the folder entry. Writes and deletions are kept in separate logs, each compared
// whole and in order, and a failed deletion is not logged.
struct RightClickCase {
  const char* name;
  std::function<void(RecordingRegistry&)> setup;
  const wchar_t* action;
  bool result;
  std::vector<Name> writes;
  std::vector<std::wstring> deletions;
  std::wstring caption, command;  // afterwards
};

TEST(FolderRightClick, Table) {
  const std::wstring entry = Resistry_RightClick::kEntryKey;
  const std::wstring commandKey = Resistry_RightClick::kCommandKey;
  const std::wstring program = L"C:\\Tools\\Tlwk\\Renamed.exe";
  const std::wstring command = L"\"C:\\Tools\\Tlwk\\Renamed.exe\" \"%1\"";
  const std::wstring oldCommand = L"\"C:\\Old\\Tallowick.exe\" \"%1\"";
  // Builds a setup that stores an entry with the given caption and command. The inner lambda
  // captures by value because it runs after this call has returned, when temporaries bound to the
  // reference parameters are gone.
  auto existing = [=](const std::wstring& caption, const std::wstring& stored) {
    return [=](RecordingRegistry& r) {
      r.Set(entry, L"", caption);
      r.Set(commandKey, L"", stored);
    };
  };
  auto none = [](RecordingRegistry&) {};
  // With Set, the caption decides ownership: a matching one lets the command be updated, a
  // different one leaves everything alone, and a missing one or -1 writes both values. Delete does
  // not look at the caption, so it also removes an entry captioned by someone else. The command
  // key goes first because DeleteKey fails while values remain beneath a key.
  const RightClickCase cases[] = {
      {"no entry: caption and command",
       none,
       L"Set",
       true,
       {{entry, L""}, {commandKey, L""}},
       {},
       L"Tallowickへ追加",
       command},
      {"ours with a moved program: the command follows",
       existing(L"Tallowickへ追加", oldCommand),
       L"Set",
       true,
       {{commandKey, L""}},
       {},
       L"Tallowickへ追加",
       command},
      {"ours and current: nothing",
       existing(L"Tallowickへ追加", command),
       L"Set",
       true,
       {},
       {},
       L"Tallowickへ追加",
       command},
      {"another caption: nothing",
       existing(L"Someone else", oldCommand),
       L"Set",
       true,
       {},
       {},
       L"Someone else",
       oldCommand},
      {"a stored -1 reads as no entry",
       existing(L"-1", oldCommand),
       L"Set",
       true,
       {{entry, L""}, {commandKey, L""}},
       {},
       L"Tallowickへ追加",
       command},
      {"box off: command key, then the entry",
       existing(L"Someone else", oldCommand),
       L"Delete",
       true,
       {},
       {commandKey, entry},
       L"<none>",
       L"<none>"},
      {"set is exact",
       existing(L"Tallowickへ追加", command),
       L"set",
       true,
       {},
       {commandKey, entry},
       L"<none>",
       L"<none>"},
      {"box off, no entry: quiet", none, L"Delete", true, {}, {}, L"<none>", L"<none>"},
      {"an unreadable entry is left alone",
       [=](RecordingRegistry& r) {
         r.Set(entry, L"", L"Someone else");
         r.unreadable.insert(entry);
       },
       L"Set",
       false,
       {},
       {},
       L"Someone else",
       L"<none>"},
      {"refused writes are reported",
       [=](RecordingRegistry& r) { r.refused.insert(entry); },
       L"Set",
       false,
       {},
       {},
       L"<none>",
       L"<none>"},
  };
  for (const RightClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingRegistry registry;
    c.setup(registry);
    EXPECT_EQ(Resistry_RightClick::SetFolderRightClickMenu(registry, c.action, program), c.result);
    EXPECT_EQ(registry.writes, c.writes);
    EXPECT_EQ(registry.deletions, c.deletions);
    EXPECT_EQ(registry.Get(entry), c.caption);
    EXPECT_EQ(registry.Get(commandKey), c.command);
  }
}

}  // namespace

namespace {

TEST(RunningProgram, NamedByItsOwnFileName) {
  // The folder comes from the argument and the file name from the running process, so this passes
  // only while the test program is built as test_settings.exe.
  EXPECT_EQ(ShellRegistry::RunningProgramFile(L"C:\\Moved\\"), L"C:\\Moved\\test_settings.exe");
}

}  // namespace
