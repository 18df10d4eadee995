// The viewer's commands as the loaded window runs them: the double click, the keys, the check item,
// and the times it must take none.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archivers/inspection_fixture.h"
#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "main_window/status_panels.h"
#include "common/execute.h"
#include "common/settings_file.h"
#include "common/special_folder.h"
#include "common/text.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "viewer/frm_list_viewer.h"

using ArchiveTypes::Archiver;
using testing_support::FileExists;
using testing_support::PumpMessages;

namespace {

// Scripted prompts that can act while the next prompt is up, as a user would with the box shown.
class ActingPrompts : public testing_support::ScriptedPrompts {
 public:
  ui::PromptAnswer Answer(const ui::PromptRequest& request) override {
    if (whileShown) std::exchange(whileShown, nullptr)();
    return ScriptedPrompts::Answer(request);
  }
  std::function<void()> whileShown;
};

std::wstring WithBackslash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  return folder;
}

// Where a double click should put the entry, if anywhere.
enum class Place { None, Scratch, Chosen, Always, Personal, Desktop, System, Windows };
struct DoubleClickCase {
  int action, targetPlace;
  const wchar_t* templateName;
  Place place;
  bool opens;  // the extracted file is opened afterwards
};

class ViewerWindowCommandsTest : public inspection::InspectionTest {
 protected:
  void SetUp() override {
    std::wstring folder = standins_.Folder().Path();
    folder.pop_back();
    StartUp::OverrideProgramFolder(folder);
    StartUp::OverrideAnotherInstanceRunning(false);
    form1().Load();
    PumpMessages();
    Present({Archiver::UnLha32});

    scratch_ = MakeFolder(L"tmp");
    always_ = MakeFolder(L"always");
    chosen_ = MakeFolder(L"chosen");
    Setting(L"GENERAL", L"AlwaysPath", always_);
    Setting(L"GENERAL", L"MakeFolder4ListView", L"0");
    Setting(L"EXTRACT_ARCVIEW", L"OverWrite", L"0");
    previousHook_ = cExecute::SetHook([this](const cExecute::Launch& launch) -> std::optional<bool> {
      launches_.push_back(launch.commandLine);
      // An extracted entry is opened as a document: never started as a program if the shell refuses.
      if (!launch.wait) {
        EXPECT_TRUE(launch.document) << testing::PrintToString(launch.commandLine);
      }
      if (duringLaunch_) std::exchange(duringLaunch_, nullptr)();
      return true;
    });

    // The library answers success and writes nothing: some targets lie outside the test's folders.
    standin::Archive quiet = Entries({{"a.txt", 1}, {"b.txt", 1}});
    quiet.result = 0;
    ShowArchive(Write(L"a.lzh", quiet));
  }
  void TearDown() override {
    cExecute::SetHook(previousHook_);
    frmlistviewer().Unload();
    frmlistviewer().ShowEntries({});
    frmlistviewer().CurrentFile.clear();
    form1().Unload();
    PumpMessages();
    StartUp::OverrideProgramFolder(std::nullopt);
    StartUp::OverrideAnotherInstanceRunning(std::nullopt);
  }

  std::wstring MakeFolder(const std::wstring& name) const {
    const std::wstring path = standins_.Folder() / name;
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
  }
  static void Setting(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    Module4::WriteIni(Module4::kSettingsFile, section, key, value);
  }
  std::string SettingsBytes() const { return testing_support::ReadFileBytes(standins_.Folder() / L"Tallowick.ini"); }

  // Shows the archive in the loaded viewer with the rows `first` and "b.txt", the first selected.
  void ShowArchive(const std::wstring& archive, const std::wstring& first = L"a.txt") {
    frmListViewer& viewer = frmlistviewer();
    viewer.Show();
    PumpMessages();
    viewer.CurrentFile = archive;
    viewer.ShowEntries({{first, L"", L"", L"", L""}, {L"b.txt", L"", L"", L"", L""}});
    viewer.SelectRow(0);
    ClearCalls();
  }
  static HWND List() { return FindWindowExW(frmlistviewer().Handle(), nullptr, WC_LISTVIEWW, nullptr); }

  // A double click on the first row, as the mouse gives it to the list.
  static void DoubleClickFirstRow() {
    RECT row{};
    row.left = LVIR_LABEL;
    SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
    SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(List(), WM_LBUTTONUP, 0, at);
    PumpMessages();
  }
  // A double click wherever the list reports it, whatever lies under the mouse.
  static void DoubleClickNotice() {
    NMITEMACTIVATE click{};
    click.hdr = {List(), static_cast<UINT_PTR>(GetDlgCtrlID(List())), static_cast<UINT>(NM_DBLCLK)};
    click.iItem = -1;
    SendMessageW(frmlistviewer().Handle(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  }
  static void PressKey(UINT key) {
    PostMessageW(List(), WM_KEYDOWN, key, 0);
    PostMessageW(List(), WM_KEYUP, key, 0xC0000000);
    PumpMessages();
  }
  // Every command the viewer offers, the double click and the Delete key.
  static void EveryCommand() {
    frmListViewer& viewer = frmlistviewer();
    viewer.mnuOpen_Click();
    viewer.mnuOpenApoint_Click();
    viewer.mnuOpenAlways_Click();
    viewer.mnuExtractApoint_Click();
    viewer.mnuExtractAlways_Click();
    viewer.mnuExtractToMyDocument_Click();
    viewer.mnuExtractToDesktop_Click();
    viewer.mnuExtractToSystem_Click();
    viewer.mnuExtractToWindows_Click();
    viewer.mnuDelete_Click();
    DoubleClickNotice();
    SendMessageW(List(), WM_KEYDOWN, VK_DELETE, 0);
  }

  // The command lines the library's command function was given.
  std::vector<std::string> CommandLines() const {
    std::vector<std::string> lines;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function == "Unlha") lines.push_back(line.text);
    }
    return lines;
  }

  // Double-clicks the first row with these settings and checks where the entry went.
  void ExpectDoubleClick(const DoubleClickCase& c) {
    SCOPED_TRACE(testing::Message() << c.action << "/" << c.targetPlace << " "
                                    << testing::PrintToString(std::wstring(c.templateName)));
    Setting(L"EXTRACT_ARCVIEW", L"Action", std::to_wstring(c.action));
    Setting(L"EXTRACT_ARCVIEW", L"TargetPlace", std::to_wstring(c.targetPlace));
    Setting(L"EXTRACT_ARCVIEW", L"Template", c.templateName);
    std::wstring folder;
    switch (c.place) {
      case Place::None: break;
      case Place::Scratch: folder = scratch_; break;
      case Place::Chosen: folder = chosen_; break;
      case Place::Always: folder = always_; break;
      case Place::Personal: folder = Module8::GetSpecialFolder(CSIDL_PERSONAL); break;
      case Place::Desktop: folder = Module8::GetSpecialFolder(CSIDL_DESKTOP); break;
      case Place::System: folder = Module8::GetSpecialFolder(CSIDL_SYSTEM); break;
      case Place::Windows: folder = Module8::GetSpecialFolder(CSIDL_WINDOWS); break;
    }
    const bool asks = c.place == Place::Chosen;
    if (asks) prompts_.Expect(ui::PromptKind::Folder, {IDOK, chosen_});
    const size_t promptsBefore = prompts_.Seen().size();
    launches_.clear();
    ClearCalls();

    DoubleClickFirstRow();

    EXPECT_EQ(prompts_.Seen().size() - promptsBefore, asks ? 1u : 0u);
    EXPECT_EQ(launches_.size(), c.opens ? 1u : 0u);
    const std::vector<std::string> lines = CommandLines();
    if (c.place == Place::None) {
      EXPECT_TRUE(lines.empty());
      return;
    }
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(lines.size(), 1u);
    const std::string target = " \"" + text::ToAnsi(WithBackslash(folder)) + "\" a.txt ";
    EXPECT_NE(lines[0].find(target), std::string::npos) << lines[0] << "\nwanted" << target;
  }

  std::wstring scratch_, always_, chosen_;
  testing_support::RegisteredOpenCommand text_{L".txt"};  // the documents the tests open
  std::vector<std::wstring> launches_;
  std::function<void()> duringLaunch_;  // what happens while the launched program runs
  cExecute::Hook previousHook_;
  ActingPrompts prompts_;
};

// Each setting combination runs its own command, or none: seen by the folder in the command line,
// the folder dialog, and whether the extracted file is opened.
TEST_F(ViewerWindowCommandsTest, DoubleClickRunsTheCommandTheSettingsName) {
  const DoubleClickCase cases[] = {
      {0, 0, L"", Place::Scratch, true}, {0, 1, L"", Place::Chosen, true},  {0, 2, L"", Place::Always, true},
      {1, 1, L"", Place::Chosen, false}, {1, 2, L"", Place::Always, false}, {1, 0, L"", Place::None, false},
      {2, 1, L"", Place::None, false},
  };
  for (const DoubleClickCase& c : cases) ExpectDoubleClick(c);
  EXPECT_EQ(frmlistviewer().SelectedEntry(), L"a.txt");
}

// The template names a special folder, compared exactly. Off for now: the window cuts the stored
// name at a NUL it no longer has, so every template reads as "" and runs nothing.
TEST_F(ViewerWindowCommandsTest, DoubleClickExtractsToTheTemplateFolder) {
  const DoubleClickCase cases[] = {
      {1, 3, L"マイ ドキュメント", Place::Personal, false},
      {1, 3, L"デスクトップ", Place::Desktop, false},
      {1, 3, L"システムフォルダ", Place::System, false},
      {1, 3, L"Windows", Place::Windows, false},
      {0, 3, L"デスクトップ", Place::None, false},
      {1, 3, L"desktop", Place::None, false},
      {1, 3, L"windows", Place::None, false},
  };
  for (const DoubleClickCase& c : cases) ExpectDoubleClick(c);
}

// Delete on the list runs the delete command once and leaves the viewer open (a refused name keeps
// its row selected: a second run would show a second box); Esc closes it and deletes nothing.
TEST_F(ViewerWindowCommandsTest, DeleteKeyDeletesOnceAndEscCloses) {
  const struct {
    const char* name;
    UINT key;
    const wchar_t* entry;
    size_t deletions, boxes;
    bool stays;
  } cases[] = {
      {"Delete", VK_DELETE, L"a.txt", 1, 0, true},
      {"Delete, name refused", VK_DELETE, L"-a.txt", 0, 1, true},
      {"Esc", VK_ESCAPE, L"a.txt", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowArchive(frmlistviewer().CurrentFile, c.entry);
    const size_t promptsBefore = prompts_.Seen().size();
    if (c.boxes) prompts_.ExpectMessage();
    PressKey(c.key);
    EXPECT_EQ(prompts_.Seen().size() - promptsBefore, c.boxes);
    const std::vector<std::string> lines = CommandLines();
    ASSERT_EQ(lines.size(), c.deletions);
    if (c.deletions) {
      EXPECT_TRUE(lines[0].starts_with("d ") && lines[0].ends_with(" \"a.txt\"")) << lines[0];
    }
    EXPECT_EQ(frmlistviewer().IsLoaded(), c.stays);
    EXPECT_EQ(form1().IsListViewer, c.stays);
  }
}

// Without a selected row every command, the double click and Delete end at once: no prompt, no
// library call, no launch, no settings change.
TEST_F(ViewerWindowCommandsTest, NoSelectedRowNoCommand) {
  Setting(L"EXTRACT_ARCVIEW", L"Action", L"0");
  Setting(L"EXTRACT_ARCVIEW", L"TargetPlace", L"1");
  Setting(L"EXTRACT_ARCVIEW", L"OverWrite", L"1");
  const std::vector<std::vector<ArchiverDLL_ListViewer::EntryRow>> lists = {{{L"a.txt", L"", L"", L"", L""}}, {}};
  for (const auto& rows : lists) {
    SCOPED_TRACE(rows.size());
    frmlistviewer().ShowEntries(rows);
    ASSERT_EQ(frmlistviewer().SelectedEntry(), std::nullopt);
    const std::string settings = SettingsBytes();
    ClearCalls();
    EveryCommand();
    PumpMessages();
    EXPECT_TRUE(prompts_.Seen().empty());
    EXPECT_TRUE(standins_.Journal().empty());
    EXPECT_TRUE(launches_.empty());
    EXPECT_EQ(SettingsBytes(), settings);
    EXPECT_EQ(frmlistviewer().Entries().size(), rows.size());
  }
}

// While the main window runs a batch (here waiting at its folder dialog), the viewer takes nothing.
TEST_F(ViewerWindowCommandsTest, NoCommandWhileABatchRuns) {
  Setting(L"EXTRACT_ARCVIEW", L"Action", L"1");
  Setting(L"EXTRACT_ARCVIEW", L"TargetPlace", L"2");
  Form1& main = form1();
  main.cmbTargetPlace.SetListIndex(1);  // the folder dialog
  bool ran = false;
  prompts_.Expect(ui::PromptKind::Folder, {IDCANCEL, L""});
  prompts_.whileShown = [&] {
    ran = true;
    ASSERT_TRUE(main.BatchRunning());
    const std::string settings = SettingsBytes();
    EveryCommand();
    DoubleClickFirstRow();
    PumpMessages();
    EXPECT_EQ(SettingsBytes(), settings);
  };
  main.Btn_Start_Click();
  EXPECT_TRUE(ran);
  EXPECT_EQ(prompts_.Seen().size(), 1u);  // the batch's own dialog only
  EXPECT_TRUE(standins_.Journal().empty());
  EXPECT_TRUE(launches_.empty());
  EXPECT_EQ(frmlistviewer().SelectedEntry(), L"a.txt");

  // Afterwards the viewer takes commands again.
  DoubleClickFirstRow();
  EXPECT_EQ(CommandLines().size(), 1u);
}

// Marked through the window's check item, the archive-named subfolder extends the chosen folder,
// with or without its trailing backslash, and is created; unmarked again, the entry goes into the
// chosen folder itself.
TEST_F(ViewerWindowCommandsTest, CheckItemPutsTheEntryIntoAnArchiveNamedSubfolder) {
  ShowArchive(Write(L"data.v1.lzh", Entries({{"a.txt", 1}})));
  const std::wstring out = MakeFolder(L"out");
  const std::wstring subfolder = out + L"\\data.v1";
  frmListViewer& viewer = frmlistviewer();
  ASSERT_FALSE(viewer.MakeFolderChecked());
  viewer.mnuOptMakeFolder_Click();
  for (const std::wstring& chosen : {out, out + L"\\"}) {
    SCOPED_TRACE(testing::PrintToString(chosen));
    ClearCalls();
    prompts_.Expect(ui::PromptKind::Folder, {IDOK, chosen});
    viewer.mnuExtractApoint_Click();
    const std::vector<std::string> lines = CommandLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" \"" + text::ToAnsi(subfolder) + "\\\" a.txt "), std::string::npos) << lines[0];
    EXPECT_TRUE(FileExists(subfolder + L"\\a.txt"));
    EXPECT_FALSE(FileExists(out + L"\\a.txt"));
    testing_support::RemoveTree(subfolder);
  }
  viewer.mnuOptMakeFolder_Click();
  prompts_.Expect(ui::PromptKind::Folder, {IDOK, out});
  viewer.mnuExtractApoint_Click();
  EXPECT_TRUE(FileExists(out + L"\\a.txt"));
  EXPECT_FALSE(testing_support::FolderExists(subfolder));
}

// The viewer closed while rk.exe was waited for: the command ends without a box, an opening or a
// second window, and both windows take input again.
TEST_F(ViewerWindowCommandsTest, CommandEndsQuietlyWhenItsWindowWentDuringTheWait) {
  Present({Archiver::RkExe});
  form1().RKEXEPath = testing_support::ProgramFolder();
  const std::wstring archive = Write(L"a.rk", Entries({{"a.txt", 1}}));
  const struct {
    const char* name;
    bool extracted;  // the entry is there afterwards: the command would count as done
  } cases[] = {{"extracted", true}, {"not extracted", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowArchive(archive);
    launches_.clear();
    const std::wstring path = always_ + L"\\a.txt";
    duringLaunch_ = [&] {
      EXPECT_FALSE(IsWindowEnabled(form1().Handle()));
      SendMessageW(frmlistviewer().Handle(), WM_CLOSE, 0, 0);
      if (c.extracted) testing_support::WriteFileBytes(path, "x");
    };
    frmlistviewer().mnuOpenAlways_Click();
    PumpMessages();
    EXPECT_EQ(launches_.size(), 1u);  // rk.exe alone
    EXPECT_TRUE(prompts_.Seen().empty());
    EXPECT_FALSE(frmlistviewer().IsLoaded());
    EXPECT_FALSE(form1().IsListViewer);
    EXPECT_TRUE(IsWindowEnabled(form1().Handle()));
    DeleteFileW(path.c_str());
  }
}

}  // namespace
