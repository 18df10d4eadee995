#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "archivers/completion_mail.h"
#include "main_window/extract_batch.h"
#include "main_window/hook_msg.h"
#include "main_window/prescan.h"
#include "main_window/presence_probe.h"
#include "main_window/completion_sound.h"
#include "common/clock.h"
#include "common/execute.h"
#include "common/message_pump.h"
#include "common/registry.h"
#include "common/special_folder.h"
#include "common/text.h"
#include "form1_fixture.h"
#include "res/resource.h"
#include "support/standins.h"

using testing_support::FileExists;
using Events = std::vector<std::wstring>;

namespace {

std::wstring FileManager() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\explorer.exe";
}

// The event of a folder window on `folder`: named quoted and with a trailing backslash.
std::wstring Opened(const std::wstring& folder) { return L"open \"" + folder + L"\\\""; }

constexpr wchar_t kUnzip32Key[] = L"Software\\ArchiverDll\\UNZIP32\\Settings";
constexpr char kMailSettings[] =
    "[E-Mail]\r\nUse=1\r\nSMTPServer=smtp.example\r\nMailTo=to@example\r\nMailFrom=f@example\r\n";

// A mail component whose every call answers with the same text, as a refused mail does.
class RefusingMail final : public IDispatch {
 public:
  explicit RefusingMail(std::wstring answer) : answer_(std::move(answer)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IDispatch ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // owned by the test
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override {
    ids[0] = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (result) {
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(answer_.c_str());
    }
    return S_OK;
  }

 private:
  std::wstring answer_;
};

// Every prompt, mail, sound and folder window in the order they came.
class EventPrompts : public testing_support::ScriptedPrompts {
 public:
  explicit EventPrompts(Events& events) : events_(events) {}
  ui::PromptAnswer Answer(const ui::PromptRequest& request) override {
    events_.push_back(request.kind == ui::PromptKind::Message ? L"box " + request.text : L"dialog");
    panel1.push_back(form1().StatusBar1.PanelText(1));
    if (whileShown) std::exchange(whileShown, nullptr)();
    return ScriptedPrompts::Answer(request);
  }
  std::function<void()> whileShown;  // once, while the next prompt is up
  std::vector<std::wstring> panel1;  // status panel 1 while each prompt was up

 private:
  Events& events_;
};

class StartCommandTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    previousLaunch_ = cExecute::SetHook([this](const cExecute::Launch& launch) -> std::optional<bool> {
      if (launch.wait) return std::nullopt;  // console archivers run
      EXPECT_EQ(launch.windowStyle, SW_SHOWNORMAL);
      EXPECT_EQ(launch.owner, form1().Handle());
      // A folder window: the file manager by its full path, with the folder as its argument.
      EXPECT_FALSE(launch.document);
      const auto [program, folder] = cExecute::SplitCommandLine(launch.commandLine);
      EXPECT_EQ(program, FileManager());
      events_.push_back(L"open " + folder);
      return true;
    });
    SetMciHook([this](const std::wstring& command) {
      events_.push_back(L"sound " + command);
      return 0;
    });
    CompletionMail::SetComponentFactory([this](IDispatch**) {
      events_.push_back(L"mail");
      return E_FAIL;
    });
    in_ = standins_.Folder() / L"in";
    out_ = standins_.Folder() / L"out";
    CreateDirectoryW(in_.c_str(), nullptr);
    CreateDirectoryW(out_.c_str(), nullptr);
  }
  void TearDown() override {
    Form1Test::TearDown();
    cExecute::SetHook(previousLaunch_);
    SetMciHook({});
    CompletionMail::SetComponentFactory({});
    PreScan::OverrideFreeSpace({});
  }

  // A normal start with these settings and queued files; UNLHA32 and the mail component present.
  void LoadNormal(const std::string& settings, const std::vector<std::wstring>& queued, int targetPlace) {
    WriteIniFile(settings);
    Load();
    form1().IsUnLha32 = form1().IsBASP21 = true;
    for (const std::wstring& path : queued) form1().List1.AddItem(path);
    form1().cmbTargetPlace.SetListIndex(targetPlace);
  }
  std::wstring Good(const std::wstring& name, std::string entry = "a.txt") const {
    standin::Archive archive;
    archive.entries = {standin::File(std::move(entry), 10)};
    return standins_.WriteArchive(name, archive);
  }
  // Accepted and "extracted" without writing anything: for targets outside the test's folders.
  std::wstring Quiet(const std::wstring& name) const {
    standin::Archive archive;
    archive.entries = {standin::File("a.txt", 10)};
    archive.result = 0;
    return standins_.WriteArchive(name, archive);
  }
  std::wstring Broken(const std::wstring& name) const {
    const std::wstring path = standins_.Folder() / name;
    testing_support::WriteFileBytes(path, "not an archive");
    return path;
  }
  int ExtractCalls() const {
    int calls = 0;
    for (const standin::JournalLine& line : standins_.Journal()) calls += line.function == "Unlha";
    return calls;
  }

  Events events_;
  testing_support::StandinSession standins_;
  EventPrompts eventPrompts_{events_};
  std::wstring in_, out_;
  cExecute::Hook previousLaunch_;
};

TEST_F(StartCommandTest, TheFolderWindowByTargetChoice) {
  CreateDirectoryW((standins_.Folder() / L"b").c_str(), nullptr);
  const std::wstring desktop = Module8::GetSpecialFolder(0);
  const std::wstring programFiles = Module8::GetSpecialFolder(38);
  ASSERT_FALSE(desktop.empty());
  ASSERT_FALSE(programFiles.empty());
  const struct Case {
    const char* name;
    int targetPlace;
    std::vector<std::wstring> queued;
    int successes;
    std::wstring opened;  // the folder of the window; "" when none opens
    // clang-format off
  } cases[] = {
      {"archive's folder, one success: the first entry's folder", 0,
       {Good(L"in\\a.lzh"), Broken(L"in\\broken.lzh"), Broken(L"b\\broken.lzh")}, 1, in_},
      {"archive's folder, two successes: none", 0, {Good(L"in\\a.lzh"), Good(L"in\\c.lzh"), Broken(L"b\\x.lzh")}, 2, L""},
      {"archive's folder of an entry the pre-scan removed", 0,
       {standins_.Folder() / L"b\\missing.lzh", Good(L"in\\a.lzh")}, 1, standins_.Folder() / L"b"},
      {"archive's folder that is not there: none", 0, {standins_.Folder() / L"gone\\a.lzh", Good(L"in\\a.lzh")}, 1,
       L""},
      {"the usual place, always", 2, {Good(L"in\\a.lzh"), Good(L"in\\c.lzh")}, 2, out_},
      {"desktop: never", 3, {Quiet(L"in\\q.lzh")}, 1, L""},
      {"program files", 4, {Quiet(L"in\\q.lzh")}, 1, programFiles},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadNormal("[GENERAL]\r\nOpenFolder=1\r\nEndNotice=1\r\nErrorSkip=1\r\nPreScan=0\r\nAlwaysPath=" +
                   text::ToAnsi(out_) + "\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
               c.queued, c.targetPlace);
    const bool preScanErrors = c.successes < static_cast<int>(c.queued.size());
    if (preScanErrors) eventPrompts_.ExpectMessage(IDYES).ExpectMessage();
    events_.clear();
    form1().Btn_Start_Click();
    Events expected;
    if (preScanErrors) {
      const std::wstring n = std::to_wstring(c.queued.size() - c.successes);
      expected = {L"box エラーが" + n + L"あります。\r\n解凍を続行しますか？",
                  L"box エラーが" + n + L"件ありました。詳細はErrorLogをご覧下さい。"};
    }
    if (!c.opened.empty()) expected.push_back(Opened(c.opened));
    EXPECT_EQ(events_, expected);
    Unload();
  }
}

TEST_F(StartCommandTest, TheCompletionActionsInTheirOrderAfterAPreScanWithAnError) {
  const std::wstring a = Good(L"in\\a.lzh", "1.txt"), c = Good(L"in\\c.lzh", "3.txt");
  LoadNormal(std::string(kMailSettings) +
                 "[GENERAL]\r\nUseSound=1\r\nSoundFilePath=C:\\sounds\\done.wav\r\nOpenFolder=1\r\nAlwaysPath=" +
                 text::ToAnsi(out_) + "\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
             {a, Broken(L"in\\b.lzh"), c}, 2);
  eventPrompts_.ExpectMessage(IDYES).ExpectMessage().ExpectMessage();
  form1().Btn_Start_Click();
  EXPECT_EQ(events_,
            (Events{L"box エラーが1あります。\r\n解凍を続行しますか？",
                    L"box エラーが1件ありました。詳細はErrorLogをご覧下さい。", L"mail",
                    L"sound Play \"C:\\sounds\\done.wav\"", Opened(out_), L"box 2個のファイルを解凍完了！"}));
  EXPECT_TRUE(FileExists(out_ + L"\\1.txt"));
  EXPECT_TRUE(FileExists(out_ + L"\\3.txt"));
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"エラーが1件ありました。");
  EXPECT_EQ(form1().List1.ListCount(), 0);
  const auto& seen = eventPrompts_.Seen();
  EXPECT_EQ(seen[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(seen[2].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(StartCommandTest, APreScanStopRunsNoBatchAndSendsTheFailureMail) {
  for (const bool tooSmall : {true, false}) {
    SCOPED_TRACE(tooSmall ? "target drive too small" : "the user said no");
    const std::wstring a = Good(L"in\\a.lzh");
    std::vector<std::wstring> queued = {a};
    if (!tooSmall) queued.push_back(standins_.Folder() / L"in\\missing.lzh");
    LoadNormal(std::string(kMailSettings) + "[GENERAL]\r\nUseSound=1\r\nAlwaysPath=" + text::ToAnsi(out_) + "\r\n",
               queued, 2);
    PreScan::OverrideFreeSpace([&](const std::wstring&) { return tooSmall ? 10.0 : 1e12; });
    if (!tooSmall) eventPrompts_.ExpectMessage(IDNO);
    eventPrompts_.ExpectMessage().ExpectMessage();
    events_.clear();
    form1().Btn_Start_Click();
    Events expected;
    if (!tooSmall) expected.push_back(L"box エラーが1あります。\r\n解凍を続行しますか？");
    expected.insert(expected.end(), {L"box 書庫または環境に問題があるため、解凍を中止します。",
                                     L"box エラーが1件ありました。詳細はErrorLogをご覧下さい。", L"mail"});
    EXPECT_EQ(events_, expected);
    const auto& seen = eventPrompts_.Seen();
    EXPECT_EQ(seen[seen.size() - 2].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    const std::vector<std::wstring>& panel1 = eventPrompts_.panel1;
    EXPECT_EQ(panel1[panel1.size() - 2], L"解凍中止。") << "while the stop box is up";
    EXPECT_EQ(ExtractCalls(), 0);
    EXPECT_EQ(form1().List1.ListCount(), 1);  // what passed the pre-scan stays
    EXPECT_EQ(form1().StatusBar1.PanelText(1), L"エラーが1件ありました。");
    Unload();
  }
}

TEST_F(StartCommandTest, TheMailsFailureTextEndsInPanel1) {
  RefusingMail mail(L"550 relay denied");
  CompletionMail::SetComponentFactory([&](IDispatch** component) {
    *component = &mail;
    return S_OK;
  });
  LoadNormal(std::string(kMailSettings) + "[GENERAL]\r\nAlwaysPath=" + text::ToAnsi(out_) + "\r\n",
             {Good(L"in\\a.lzh")}, 2);
  PreScan::OverrideFreeSpace([](const std::wstring&) { return 10.0; });  // the batch stops: the failure mail
  eventPrompts_.ExpectMessage().ExpectMessage();
  form1().Btn_Start_Click();
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"550 relay denied");
  Unload();
}

// Pre-scan off, error skip on: the end box and panel 1 count the archives extracted and say how many
// were not; the error log names the one that was not, with the library's code.
TEST_F(StartCommandTest, TheEndBoxCountsSuccessesAndFailuresAndEndNoticeSwitchesItOff) {
  for (const bool endNotice : {false, true}) {
    SCOPED_TRACE(endNotice ? "EndNotice on" : "EndNotice off");
    DeleteFileW((folder_ / L"Log.txt").c_str());
    const std::wstring broken = Broken(L"in\\b.lzh");
    LoadNormal(std::string("[GENERAL]\r\nPreScan=1\r\nErrorSkip=1\r\nEndNotice=") + (endNotice ? "1" : "0") +
                   "\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
               {Good(L"in\\a.lzh", "1.txt"), broken, Good(L"in\\c.lzh", "3.txt")}, 0);
    if (!endNotice) eventPrompts_.ExpectMessage();
    events_.clear();
    form1().Btn_Start_Click();
    EXPECT_EQ(events_, endNotice ? Events{}
                                 : Events{L"box 2個のファイルを解凍完了！（1個のファイルを解凍できませんでした）\r\n"
                                          L"詳細はErrorLogをご覧下さい。"});
    if (!endNotice) {
      ASSERT_FALSE(eventPrompts_.Seen().empty());
      EXPECT_EQ(eventPrompts_.Seen().back().style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(form1().StatusBar1.PanelText(1), L"2個のファイルを解凍完了！（1個のファイルを解凍できませんでした）");
    EXPECT_TRUE(FileExists(in_ + L"\\1.txt"));
    EXPECT_TRUE(FileExists(in_ + L"\\3.txt"));
    // No pre-scan: the batch's lines have a block of their own.
    const std::string log = testing_support::ReadFileBytes(folder_ / L"Log.txt");
    const size_t firstLineEnd = log.find("\r\n");
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_EQ(log.substr(0, 20), "...Extract Start on ");
    EXPECT_EQ(log.substr(firstLineEnd + 2),
              text::ToAnsi(broken) + " : Extract Error! Archiver DLL returned 33025 (0x8101)\r\n");
    Unload();
  }
}

// After a pre-scan the batch's lines follow its block; a batch of successes only writes nothing.
TEST_F(StartCommandTest, TheBatchLogsAfterThePreScanAndOnlyWhatFailed) {
  standin::Archive refusing;  // passes the check, fails its extraction
  refusing.entries = {standin::File("r.txt", 10)};
  refusing.result = 0x8104;
  const std::wstring failing = standins_.WriteArchive(L"in\\failing.lzh", refusing);
  const std::wstring missing = standins_.Folder() / L"in\\missing.lzh";
  LoadNormal("[GENERAL]\r\nEndNotice=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
             {missing, Good(L"in\\a.lzh"), failing}, 0);
  eventPrompts_.ExpectMessage(IDYES).ExpectMessage();
  form1().Btn_Start_Click();
  const std::string log = testing_support::ReadFileBytes(folder_ / L"Log.txt");
  const size_t firstLineEnd = log.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_EQ(log.substr(0, 20), "...Extract Start on ");
  EXPECT_EQ(log.substr(firstLineEnd + 2), text::ToAnsi(missing) + " is not Exist!!\r\n" + text::ToAnsi(failing) +
                                               " : Extract Error! Archiver DLL returned 33028 (0x8104)\r\n");
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"エラーが1件ありました。");

  WriteIniFile("[GENERAL]\r\nPreScan=1\r\nEndNotice=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n");
  form1().List1.AddItem(Good(L"in\\c.lzh"));
  form1().Btn_Start_Click();
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"1個のファイルを解凍完了！");
  EXPECT_EQ(testing_support::ReadFileBytes(folder_ / L"Log.txt"), log);
}

TEST_F(StartCommandTest, AChosenFolderOrACancelledDialog) {
  const std::wstring a = Good(L"in\\a.lzh");
  LoadNormal("[GENERAL]\r\nOpenFolder=1\r\nEndNotice=1\r\n", {a}, 1);
  eventPrompts_.Expect(ui::PromptKind::Folder, {IDCANCEL, L""});
  form1().Btn_Start_Click();
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"解凍は中止しました。");
  EXPECT_EQ(form1().List1.ListCount(), 1);
  EXPECT_FALSE(FileExists(folder_ / L"Log.txt"));  // no pre-scan
  EXPECT_EQ(events_, Events{L"dialog"});

  eventPrompts_.Expect(ui::PromptKind::Folder, {IDOK, out_});
  form1().Btn_Start_Click();
  EXPECT_TRUE(FileExists(out_ + L"\\a.txt"));
  EXPECT_EQ(events_, (Events{L"dialog", L"dialog", Opened(out_)}));
}

TEST_F(StartCommandTest, AnEmptyFixedTargetStopsBeforeAnything) {
  const std::wstring a = Good(L"in\\a.lzh");
  LoadNormal(std::string(kMailSettings) + "[GENERAL]\r\nAlwaysPath=\r\n", {a}, 2);
  eventPrompts_.ExpectMessage();
  form1().Btn_Start_Click();
  EXPECT_EQ(events_, (Events{L"box 解凍先のフォルダが設定されていないため、解凍を中止します。", L"mail"}));
  EXPECT_EQ(eventPrompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_FALSE(FileExists(folder_ / L"Log.txt"));
  EXPECT_EQ(ExtractCalls(), 0);
  EXPECT_EQ(form1().List1.ListCount(), 1);
}

TEST_F(StartCommandTest, InTheArchiveModeStartDoesNothing) {
  LoadNormal("", {Good(L"in\\a.lzh")}, 0);
  form1().ModeChange(L"Archive");
  form1().StatusBar1.SetPanelText(1, L"before");
  form1().Btn_Start_Click();
  EXPECT_EQ(events_, Events{});
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"before");
  EXPECT_EQ(form1().List1.ListCount(), 1);
  EXPECT_EQ(ends_.Count(), 0);
}

TEST_F(StartCommandTest, WhileABatchRunsTheWindowTakesNoCommandsButKeepsWhatIsQueued) {
  const std::wstring a = Good(L"in\\a.lzh");
  const std::wstring late = standins_.Folder() / L"in\\late.lzh";
  LoadNormal("[GENERAL]\r\nPreScan=1\r\nEndNotice=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
             {standins_.Folder() / L"in\\missing.lzh", a}, 0);
  Form1& f = form1();
  eventPrompts_.ExpectMessage();
  eventPrompts_.whileShown = [&] {
    EXPECT_TRUE(f.BatchRunning());
    EXPECT_FALSE(IsWindowEnabled(f.Btn_Start.Handle()));
    EXPECT_FALSE(IsWindowEnabled(f.Btn_Close.Handle()));
    f.Btn_Start_Click();  // nothing: no second batch, no second box
    f.Btn_Close_Click();
    SendMessageW(f.Handle(), WM_COMMAND, ID_MnuQuit, 0);
    f.List1.SetSelected(1, true);
    SendMessageW(f.List1.Handle(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(f.List1.ListCount(), 2);
    f.List1_OLEDragDrop({late});  // a drop is queued for later
  };
  f.Btn_Start_Click();
  ASSERT_TRUE(f.IsLoaded());
  EXPECT_FALSE(f.BatchRunning());
  EXPECT_EQ(ExtractCalls(), 1);
  ASSERT_EQ(f.List1.ListCount(), 1);
  EXPECT_EQ(f.List1.List(0), late);
  EXPECT_TRUE(IsWindowEnabled(f.Btn_Start.Handle()));
  EXPECT_TRUE(IsWindowEnabled(f.Btn_Close.Handle()));
  EXPECT_EQ(events_.size(), 1u);
}

// The user closes the window while a batch waits (here for the missing-file box): the batch begins
// no other archive and reports nothing, and the window closes once it has stopped.
TEST_F(StartCommandTest, ACloseDuringABatchStopsItAndThenClosesTheWindow) {
  const std::wstring a = Good(L"in\\a.lzh");
  LoadNormal("[GENERAL]\r\nPreScan=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
             {standins_.Folder() / L"in\\missing.lzh", a}, 0);
  Form1& f = form1();
  eventPrompts_.ExpectMessage();
  eventPrompts_.whileShown = [&] {
    SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(f.IsLoaded()) << "the archive in hand is not cut off";
  };
  f.Btn_Start_Click();
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(ExtractCalls(), 0);
  EXPECT_EQ(events_.size(), 1u) << "the missing-file box only";
  EXPECT_TRUE(FileExists(a));
}

// The session's end reaches the window while a batch waits (here for the missing-file box). Ended,
// the steps of a close run at once and once only, and the batch begins no other archive and reports
// nothing; called off, the batch goes on as if nothing had come.
TEST_F(StartCommandTest, TheEndOfTheSessionStopsABatchBetweenArchives) {
  for (const bool ending : {true, false}) {
    SCOPED_TRACE(ending ? "session ends" : "end called off");
    const std::wstring a = Good(L"in\\a.lzh");
    LoadNormal("[GENERAL]\r\nPreScan=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
               {standins_.Folder() / L"in\\missing.lzh", a}, 0);
    Form1& f = form1();
    testing_support::WriteFileBytes(folder_ / L"tmp\\scratch.txt", "x");
    standins_.ClearJournal();
    events_.clear();
    eventPrompts_.ExpectMessage();
    if (!ending) eventPrompts_.ExpectMessage();  // the end box
    eventPrompts_.whileShown = [&] {
      EXPECT_EQ(SendMessageW(f.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
      SendMessageW(f.Handle(), WM_ENDSESSION, ending, ENDSESSION_LOGOFF);
      // The process may be ended from here on: what a close saves is saved already.
      EXPECT_EQ(testing_support::ReadFileBytes(IniPath()).find("TargetPlace=") != std::string::npos, ending);
      EXPECT_EQ(FileExists(folder_ / L"tmp\\scratch.txt"), !ending);
      EXPECT_TRUE(f.IsLoaded());       // the batch still runs on this window
      DeleteFileW(IniPath().c_str());  // a second run of the steps would write it again
    };
    DeleteFileW((folder_ / L"Log.txt").c_str());
    f.Btn_Start_Click();
    EXPECT_FALSE(f.BatchRunning());
    EXPECT_EQ(ExtractCalls(), ending ? 0 : 1);
    EXPECT_EQ(events_.size(), ending ? 1u : 2u);
    EXPECT_EQ(f.IsLoaded(), !ending);
    EXPECT_FALSE(FileExists(IniPath()));
    // Stopped, the end tells nothing: the log names the archive left unbegun too.
    const std::string log = testing_support::ReadFileBytes(folder_ / L"Log.txt");
    std::string lines = text::ToAnsi(standins_.Folder() / L"in\\missing.lzh") + " is not Exist!!\r\n";
    if (ending) lines += text::ToAnsi(a) + " : Not extracted, the batch was stopped!\r\n";
    ASSERT_NE(log.find("\r\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.find("\r\n") + 2), lines);
    Unload();
  }
}

// An easy extraction ends at the session's end as it ends otherwise: nothing saved, the UNZIP32
// value put back, and no archive begun after the one in hand.
TEST_F(StartCommandTest, TheEndOfTheSessionEndsAnEasyExtractionBetweenArchives) {
  const std::wstring a = Good(L"in\\a.lzh");
  WriteIniFile("[DDMODE]\r\nExtractMode=1\r\n[GENERAL]\r\nPreScan=1\r\n");
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
  Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, 5);
  PresenceProbe::OverrideFileSearch([](const std::wstring& name, std::wstring& folder) {
    folder = L"C:\\tools\\";
    return _wcsicmp(name.c_str(), L"UnZip32.DLL") == 0 || _wcsicmp(name.c_str(), L"UnLHA32.DLL") == 0;
  });
  CreateDirectoryW((folder_ / L"tmp").c_str(), nullptr);
  testing_support::WriteFileBytes(folder_ / L"tmp\\scratch.txt", "x");
  eventPrompts_.ExpectMessage();
  eventPrompts_.whileShown = [&] {
    SendMessageW(form1().Handle(), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(form1().Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, -99),
              Module10::RegValue(5));
  };

  Load(L"/DDMODE " + standins_.Folder() / L"in\\missing.lzh" + L" " + a);
  PresenceProbe::OverrideFileSearch(nullptr);

  EXPECT_EQ(ends_.Count(), 1);
  EXPECT_EQ(ExtractCalls(), 0);
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_EQ(testing_support::ReadFileBytes(IniPath()).find("TargetPlace"), std::string::npos);
  EXPECT_TRUE(FileExists(folder_ / L"tmp\\scratch.txt"));
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
}

// An easy-extraction start runs its batch from start-up and ends the program: the window procedure
// and the UNZIP32 value are put back, nothing else of the shut-down runs.
TEST_F(StartCommandTest, AnEasyExtractionStartEndsTheProgram) {
  const std::wstring a = Good(L"in\\a.lzh", "1.txt");
  const std::wstring late = Good(L"in\\late.lzh", "2.txt");
  const std::wstring broken = Broken(L"in\\broken.lzh");
  WriteIniFile("[DDMODE]\r\nExtractMode=1\r\n[GENERAL]\r\nOpenFolder=1\r\nPreScan=1\r\n");
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
  Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, 5);
  // A hand-over by an easy-extraction start during the batch (here while the unsupported box is up)
  // gets a batch of its own.
  const std::wstring text = standins_.Folder() / L"in\\notes.txt";
  testing_support::WriteFileBytes(text, "text");
  eventPrompts_.ExpectMessage().ExpectMessage().ExpectMessage();
  eventPrompts_.whileShown = [&] {
    EXPECT_EQ(HookMsg::HandOverCommandLine(form1().Handle(), late, HookMsg::HandOverKind::Easy),
              HookMsg::HandOverResult::Taken);
  };

  Load(L"/DDMODE " + text + L" " + a + L" " + broken);

  EXPECT_EQ(ends_.Count(), 1);
  EXPECT_EQ(events_, (Events{L"box 対応していない形式のファイルです", Opened(in_),
                             L"box 1個のファイルを解凍完了！（2個のファイルを解凍できませんでした）\r\n"
                             L"詳細はErrorLogをご覧下さい。",
                             Opened(in_), L"box 1個のファイルを解凍完了！"}));
  EXPECT_TRUE(FileExists(in_ + L"\\1.txt"));
  EXPECT_TRUE(FileExists(in_ + L"\\2.txt"));
  EXPECT_EQ(GetWindowLongPtrW(form1().Handle(), GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(HookMsg::MainWindowProcedure.Previous()));
  EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, -99),
            Module10::RegValue(5));
  EXPECT_FALSE(FileExists(IniPath()) &&
               testing_support::ReadFileBytes(IniPath()).find("TargetPlace") != std::string::npos);
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
}

// Posts a hand-over of `path` to the main window as a second start would: its ask (when given), its
// begin, its characters, and (when `whole`) its end.
void PostHandOver(const std::wstring& path, std::optional<HookMsg::HandOverKind> ask, bool whole = true) {
  HWND window = form1().Handle();
  if (ask) PostMessageW(window, HookMsg::HandOverAskId, static_cast<WPARAM>(*ask), 0);
  PostMessageW(window, HookMsg::AppMessageId, HookMsg::kBegin, 0);
  for (const LPARAM code : HookMsg::EncodeHandOver(path)) PostMessageW(window, HookMsg::AppMessageId, HookMsg::kCharacter, code);
  if (whole) PostMessageW(window, HookMsg::AppMessageId, HookMsg::kEnd, 0);
}

// The end of a hand-over that has begun, posted half a second after the messages waiting at the
// round's end are taken in.
std::thread lateEnd;
void CALLBACK EndTheHandOverLater(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  lateEnd = std::thread([window = form1().Handle()] {
    Sleep(500);
    PostMessageW(window, HookMsg::AppMessageId, HookMsg::kEnd, 0);
  });
}

// Hand-overs already posted when the last round has ended (here while its end box is up, no message
// let through) are still received, and one that has begun is waited for: its end, half a second
// later, still comes in time. A list from an easy-extraction start gets a round of its own; a list
// from a start without the switch, or one that asked nothing, is only queued, and the program stays
// open with it as a normal start, its settings the normal ones.
TEST_F(StartCommandTest, AnEasyExtractionReceivesWhatWasPostedBeforeItEnds) {
  const std::wstring a = Good(L"in\\a.lzh", "1.txt"), late = Good(L"in\\late.lzh", "2.txt");
  const std::wstring plain = Good(L"in\\plain.lzh", "3.txt"), unasked = Good(L"in\\unasked.lzh", "4.txt");
  const std::wstring later = Good(L"in\\later.lzh", "5.txt");
  WriteIniFile("[DDMODE]\r\nExtractMode=1\r\n[EXTRACT_DDMODE]\r\nDeleteArchive=1\r\n[GENERAL]\r\nPreScan=1\r\n");
  eventPrompts_.ExpectMessage().ExpectMessage();
  eventPrompts_.whileShown = [&] {
    PostHandOver(plain, HookMsg::HandOverKind::Plain);
    PostHandOver(unasked, std::nullopt);
    PostHandOver(late, HookMsg::HandOverKind::Easy);
    PostHandOver(later, HookMsg::HandOverKind::Easy, false);
    SetTimer(nullptr, 0, 10, &EndTheHandOverLater);
  };

  Load(L"/DDMODE " + a);
  if (lateEnd.joinable()) lateEnd.join();

  EXPECT_EQ(events_, (Events{L"box 1個のファイルを解凍完了！", L"box 2個のファイルを解凍完了！"}));
  EXPECT_TRUE(FileExists(in_ + L"\\1.txt"));
  EXPECT_TRUE(FileExists(in_ + L"\\2.txt"));
  EXPECT_TRUE(FileExists(in_ + L"\\5.txt"));
  EXPECT_FALSE(FileExists(late));
  EXPECT_FALSE(FileExists(later));
  // The plain starts' archives: queued in a normal window, not extracted.
  EXPECT_EQ(ends_.Count(), 0);
  EXPECT_EQ(ExtractCalls(), 3);
  EXPECT_TRUE(FileExists(plain));
  EXPECT_TRUE(FileExists(unasked));
  EXPECT_FALSE(FileExists(in_ + L"\\3.txt"));
  EXPECT_FALSE(FileExists(in_ + L"\\4.txt"));
  Form1& f = form1();
  EXPECT_EQ(f.MODETYPE, L"NORMAL");
  ASSERT_EQ(f.List1.ListCount(), 2);
  EXPECT_EQ(f.List1.List(0), plain);
  EXPECT_EQ(f.List1.List(1), unasked);
  EXPECT_EQ(f.Caption(), L"Tallowick v1.4.9");
  EXPECT_EQ(GetWindowLongPtrW(f.Handle(), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&HookMsg::MainWndProc));
}

// The folders a run used are the run's, not one round's: a list handed over into the second round
// does not extract into the own folder of the first round's archive of the same name.
TEST_F(StartCommandTest, TheRoundsOfOneEasyExtractionShareItsFolders) {
  for (const wchar_t* folder : {L"in\\d1", L"in\\d2"}) CreateDirectoryW((standins_.Folder() / folder).c_str(), nullptr);
  standin::Archive first, second;
  first.entries = {standin::File("shared.txt", 10)};
  second.entries = {standin::File("shared.txt", 20)};
  const std::wstring one = standins_.WriteArchive(L"in\\d1\\same.lzh", first);
  const std::wstring two = standins_.WriteArchive(L"in\\d2\\same.lzh", second);
  WriteIniFile("[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(out_) +
               "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n[GENERAL]\r\nPreScan=1\r\n");
  eventPrompts_.ExpectMessage().ExpectMessage();
  eventPrompts_.whileShown = [&] { PostHandOver(two, HookMsg::HandOverKind::Easy); };

  Load(L"/DDMODE " + one);

  EXPECT_EQ(events_, (Events{L"box 1個のファイルを解凍完了！", L"box 1個のファイルを解凍完了！"}));
  EXPECT_EQ(testing_support::TreeContents(out_), (std::map<std::wstring, std::string>{
                                                     {L"same\\", ""},
                                                     {L"same\\shared.txt", std::string("shared.txt\n").substr(0, 10)},
                                                     {L"same (2)\\", ""},
                                                     {L"same (2)\\shared.txt", "shared.txt\nshared.tx"}}));
  EXPECT_FALSE(FileExists(one));
  EXPECT_FALSE(FileExists(two));
}

// The run sees the queued archives when Start is pressed: one changed while the target folder is
// chosen is extracted as it is then, kept, and the user told.
TEST_F(StartCommandTest, AnArchiveChangedWhileTheTargetIsChosenIsKept) {
  const std::wstring a = Good(L"in\\a.lzh", "1.txt");
  LoadNormal("[GENERAL]\r\nEndNotice=1\r\nPreScan=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n",
             {a}, 1);
  eventPrompts_.Expect(ui::PromptKind::Folder, {IDOK, out_}).ExpectMessage();
  eventPrompts_.whileShown = [&] { Good(L"in\\a.lzh", "changed.txt"); };

  form1().Btn_Start_Click();

  EXPECT_EQ(events_, (Events{L"dialog", L"box 書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + a}));
  EXPECT_TRUE(FileExists(a));
  EXPECT_TRUE(FileExists(out_ + L"\\changed.txt"));
}

// An easy extraction with automatic folders, into the archives' folder: a top file an archive of the
// run wrote, and an archive still queued in it, are not written over. The later archive gets an own
// folder, and every entry's bytes are on disk when the archives are deleted.
TEST_F(StartCommandTest, AnEasyExtractionWritesOverNoTopFileOrQueuedArchiveOfItsRun) {
  const auto archiveOf = [&](const wchar_t* name, std::vector<std::pair<std::string, uint32_t>> entries) {
    standin::Archive archive;
    for (auto& [path, size] : entries) archive.entries.push_back(standin::File(std::move(path), size));
    return standins_.WriteArchive(name, archive);
  };
  const std::vector<std::wstring> archives = {
      archiveOf(L"in\\one.lzh", {{"readme.txt", 10}}), archiveOf(L"in\\two.lzh", {{"readme.txt", 20}}),
      archiveOf(L"in\\outer.lzh", {{"inner.lzh", 30}}), archiveOf(L"in\\inner.lzh", {{"x.txt", 6}, {"y.txt", 6}})};
  WriteIniFile("[DDMODE]\r\nExtractMode=1\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n"
               "[GENERAL]\r\nPreScan=1\r\n");
  eventPrompts_.ExpectMessage();

  Load(L"/DDMODE " + archives[0] + L" " + archives[1] + L" " + archives[2] + L" " + archives[3]);

  EXPECT_EQ(events_, (Events{L"box 4個のファイルを解凍完了！"}));
  const auto bytesOf = [](const std::string& path, size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += path + "\n";
    return bytes.substr(0, size);
  };
  EXPECT_EQ(testing_support::TreeContents(in_),
            (std::map<std::wstring, std::string>{{L"readme.txt", bytesOf("readme.txt", 10)},
                                                 {L"two\\", ""},
                                                 {L"two\\readme.txt", bytesOf("readme.txt", 20)},
                                                 {L"outer\\", ""},
                                                 {L"outer\\inner.lzh", bytesOf("inner.lzh", 30)},
                                                 {L"inner\\", ""},
                                                 {L"inner\\x.txt", bytesOf("x.txt", 6)},
                                                 {L"inner\\y.txt", bytesOf("y.txt", 6)}}));
}

// A folder handed over into an easy extraction is the run's at once, every archive below it, not
// only when its round begins: an archive of the round before that would write over one of them gets
// a folder of its own, and the user's archive is the one the next round extracts.
std::wstring handedFolder;
void CALLBACK HandTheFolderOver(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostHandOver(handedFolder, HookMsg::HandOverKind::Easy);
}

TEST_F(StartCommandTest, AFolderHandedOverIntoAnEasyExtractionIsTheRunsAtOnce) {
  handedFolder = standins_.Folder() / L"in\\hand";
  CreateDirectoryW(handedFolder.c_str(), nullptr);
  form1().IsRKEXE = true;
  form1().RKEXEPath = testing_support::ProgramFolder();
  standin::Archive slow;  // rk.exe takes its time over it: the hand-over arrives meanwhile
  slow.entries = {standin::File("slow.txt", 4)};
  slow.sleepMs = 1500;
  const std::wstring first = standins_.WriteArchive(L"in\\slow.rk", slow);
  standin::Archive wrapper, users;
  wrapper.entries = {standin::File("q.lzh", 30)};
  users.entries = {standin::File("qq.txt", 5)};
  const std::wstring p = standins_.WriteArchive(L"in\\p.lzh", wrapper);
  const std::wstring q = standins_.WriteArchive(L"in\\hand\\q.lzh", users);
  WriteIniFile("[DDMODE]\r\nExtractMode=2\r\nTargetPath=" + text::ToAnsi(handedFolder) +
               "\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nPreScan=1\r\nEndNotice="
               "1\r\nErrorSkip=1\r\n");
  SetTimer(nullptr, 0, 200, &HandTheFolderOver);

  Load(L"/DDMODE " + first + L" " + p);

  // The user's q.lzh was extracted in the second round and deleted; p.lzh's went into "p".
  EXPECT_FALSE(FileExists(first));
  EXPECT_FALSE(FileExists(p));
  EXPECT_FALSE(FileExists(q));
  EXPECT_EQ(testing_support::ReadFileBytes(handedFolder + L"\\qq.txt"), "qq.tx");
  EXPECT_EQ(testing_support::ReadFileBytes(handedFolder + L"\\p\\q.lzh").size(), 30u);
}

// An archive handed over into an easy extraction is the run's as it was then: changed before its
// round comes, it is extracted as it is, kept, and the user told.
TEST_F(StartCommandTest, AnArchiveHandedOverAndChangedBeforeItsRoundIsKept) {
  const std::wstring a = Good(L"in\\a.lzh", "1.txt"), late = Good(L"in\\late.lzh", "2.txt");
  WriteIniFile("[DDMODE]\r\nExtractMode=1\r\n[EXTRACT_DDMODE]\r\nDeleteArchive=1\r\n[GENERAL]\r\nPreScan=1\r\n");
  eventPrompts_.ExpectMessage().ExpectMessage().ExpectMessage();
  eventPrompts_.whileShown = [&] {
    PostHandOver(late, HookMsg::HandOverKind::Easy);
    MessagePump::DispatchWaiting();  // received now, while the first round's end box is up
    Good(L"in\\late.lzh", "changed.txt");
  };

  Load(L"/DDMODE " + a);

  EXPECT_EQ(events_, (Events{L"box 1個のファイルを解凍完了！",
                             L"box 書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + late,
                             L"box 1個のファイルを解凍完了！（1個の書庫を削除できませんでした）\r\n"
                             L"詳細はErrorLogをご覧下さい。"}));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(FileExists(late));
  EXPECT_TRUE(FileExists(in_ + L"\\changed.txt"));
}

// Nothing extracted: the end box says so with the critical icon, whatever error skip says, and the
// program still ends. No batch ran without a target: only the stop box, and no log.
TEST_F(StartCommandTest, AnEasyExtractionEndsTheProgramAlsoWithoutSuccessOrTarget) {
  const struct {
    const char* settings;
    const wchar_t* box;
    bool logged;
    // clang-format off
  } cases[] = {
      {"[DDMODE]\r\nExtractMode=1\r\n[GENERAL]\r\nPreScan=1\r\nErrorSkip=1\r\n",
       L"box 0個のファイルを解凍完了！（1個のファイルを解凍できませんでした）\r\n詳細はErrorLogをご覧下さい。", true},
      {"[DDMODE]\r\nExtractMode=2\r\nTargetPath=\r\n", L"box 解凍先のフォルダが設定されていないため、解凍を中止します。",
       false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteIniFile(c.settings);
    DeleteFileW((folder_ / L"Log.txt").c_str());
    eventPrompts_.ExpectMessage();
    events_.clear();
    const int endsBefore = ends_.Count();
    const std::wstring broken = Broken(L"in\\broken.lzh");
    Load(L"/DDMODE " + broken);
    EXPECT_EQ(ends_.Count(), endsBefore + 1);
    EXPECT_EQ(events_, Events{c.box});
    ASSERT_FALSE(eventPrompts_.Seen().empty());
    EXPECT_EQ(eventPrompts_.Seen().back().style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(FileExists(folder_ / L"Log.txt"), c.logged);
    if (c.logged) {
      EXPECT_NE(testing_support::ReadFileBytes(folder_ / L"Log.txt").find(text::ToAnsi(broken) + " : Extract Error!"),
                std::string::npos);
    }
    Unload();
  }
}

bool menuWasUp = false;
void CALLBACK EndMenuLoop(HWND, UINT, UINT_PTR, DWORD) {
  menuWasUp = true;
  EndMenu();
}

TEST_F(StartCommandTest, TheOptionButtonShowsItsMenuForTheLeftButtonOnly) {
  Load();
  menuWasUp = false;
  SetTimer(form1().Handle(), 0x55, 300, &EndMenuLoop);
  SendMessageW(form1().Btn_Option.Handle(), WM_RBUTTONUP, 0, 0);
  EXPECT_FALSE(menuWasUp);  // returned without a menu loop
  SendMessageW(form1().Btn_Option.Handle(), WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(menuWasUp);  // the popup's loop ran until the timer ended it
  KillTimer(form1().Handle(), 0x55);
}

TEST_F(StartCommandTest, TheTickShowsTheElapsedTimeAndCloseUnloads) {
  Load();
  Clock::OverrideLocalNow(SYSTEMTIME{2021, 2, 3, 3, 4, 5, 6, 0});
  form1().StartTime = ExtractBatch::Now() - std::chrono::seconds(3661);
  SendMessageW(form1().Handle(), WM_TIMER, form1().Timer1.Id(), 0);
  EXPECT_EQ(form1().StatusBar1.PanelText(2), L"01:01:01");
  Clock::OverrideLocalNow(std::nullopt);
  form1().Btn_Close_Click();
  EXPECT_FALSE(form1().IsLoaded());
}

}  // namespace
