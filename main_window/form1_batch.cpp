// The main window's side of the pre-scan and the batch: they take their entries from List1 and show
// their progress in its status bar, its clock and its boxes.
#include "main_window/form1.h"

#include <memory>
#include <string>
#include <vector>

#include "main_window/extract_batch.h"
#include "main_window/prescan.h"
#include "main_window/status_panels.h"
#include "ui/prompt.h"

namespace {

// The main window's sink: panels of StatusBar1, the clock of Form1 (Timer1, StartTime), its boxes
// and its stop flag. Entries are taken from List1 by the caller.
class FormSink : public ExtractBatch::Sink {
 public:
  explicit FormSink(Form1& form) : form_(form) {}
  void Status(const std::wstring& text) override;
  void Repaint() override;
  void SizeStatus(const std::wstring& text) override;
  void Removed(size_t position) override;
  void ClockStarted() override;
  int Message(const std::wstring& text, UINT style) override;
  bool StopRequested() override;

 private:
  Form1& form_;
};

void FormSink::Status(const std::wstring& text) { form_.StatusBar1.SetPanelText(StatusPanel::kMessage, text); }
void FormSink::Repaint() { UpdateWindow(form_.StatusBar1.Handle()); }
void FormSink::SizeStatus(const std::wstring& text) { form_.StatusBar1.SetPanelText(StatusPanel::kSize, text); }
void FormSink::Removed(size_t position) { form_.List1.RemoveItem(static_cast<int>(position)); }
void FormSink::ClockStarted() {
  form_.Timer1.SetEnabled(true);
  form_.StatusBar1.SetPanelText(StatusPanel::kTime, L"00:00:00");
  form_.StartTime = ExtractBatch::Now();
}
int FormSink::Message(const std::wstring& text, UINT style) {
  return ui::Prompt::Message(form_.Handle(), text, ui::kProgramName, style);
}
bool FormSink::StopRequested() { return form_.StopRequested(); }

std::vector<std::wstring> QueuedEntries(const ui::ListBox& list) {
  std::vector<std::wstring> entries;
  for (int i = 0; i < list.ListCount(); ++i) entries.push_back(list.List(i));
  return entries;
}

}  // namespace

bool Form1::PreScanArchives(bool fixedTarget, const std::wstring& targetFolder, int32_t& errorCount) {
  FormSink sink(*this);
  const PreScan::Result result =
      PreScan::Run(QueuedEntries(List1), fixedTarget, targetFolder, MyPath + L"Log.txt", sink);
  errorCount = result.errorCount;
  logBlockOpen_ = true;
  return result.goOn;
}

int32_t Form1::ExtractArchives(bool fixedTarget, const std::wstring& targetFolder) {
  // Paths queued while the batch runs stay for later: only the entries it took are its own, and of
  // those only the ones it began (a stop leaves the rest queued).
  FormSink sink(*this);
  // Called outside a Start, the batch is a run of its own.
  ExtractBatch::RunFolders ownRun;
  const std::wstring startLine = PreScan::StartLine();
  const ExtractBatch::Result result =
      ExtractBatch::Run(QueuedEntries(List1), ExtractBatch::ReadSettings(MODETYPE), fixedTarget, targetFolder, sink,
                        Handle(), runFolders_ ? *runFolders_ : ownRun);
  shortfall_ = {result.failed.size(), result.undeleted.size(), false};
  if (!result.logLines.empty()) {
    // After the pre-scan's block, or in a block of its own when no pre-scan ran.
    PreScan::Log log(MyPath + L"Log.txt");
    if (!logBlockOpen_) log.WriteLine(startLine);
    for (const std::wstring& line : result.logLines) log.WriteLine(line);
    shortfall_.logged = log.IsOpen();
  }
  logBlockOpen_ = false;
  if (result.emptyList) return 0;

  Timer1.SetEnabled(false);
  const int taken = static_cast<int>(result.taken);
  if (taken == List1.ListCount()) {
    List1.Clear();
  } else {
    for (int i = taken - 1; i >= 0; --i) List1.RemoveItem(i);
  }
  StatusBar1.SetPanelText(StatusPanel::kTime, ExtractBatch::ElapsedText(StartTime, ExtractBatch::Now()));
  StatusBar1.SetPanelText(StatusPanel::kMessage, result.endText);
  return result.successes;
}
