#include "ui/main_window_link.h"

#include <utility>

namespace ui {
namespace {

// No main window: a frame never loaded, and nothing to show or dock.
class NoMainWindow final : public MainWindowLink {
 public:
  Window& Frame() override { return frame_; }
  void ShowStatusText(const std::wstring&) override {}
  void ShowArchiveSummary(const std::wstring&) override {}
  bool BatchRunning() const override { return false; }
  void SetListViewerShown(bool) override {}
  bool AdhesionMode() const override { return false; }
  void HookViewer(HWND) override {}
  void UnhookViewer() override {}
  void RefreshFolderIcons() override {}
  void Unload() override {}

 private:
  Window frame_;
};

MainWindowLink*& registered() {
  static MainWindowLink* link = nullptr;
  return link;
}

}  // namespace

MainWindowLink* RegisterMainWindow(MainWindowLink* link) { return std::exchange(registered(), link); }

MainWindowLink& mainWindow() {
  // Never destroyed: windows that close while the program's objects go still ask for it.
  static NoMainWindow* const none = new NoMainWindow;
  MainWindowLink* link = registered();
  return link ? *link : *none;
}

}  // namespace ui
