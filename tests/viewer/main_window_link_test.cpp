#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ui/main_window_link.h"
#include "ui/twips.h"
#include "viewer/frm_list_viewer.h"

namespace {

// A main window of the test's own: a plain frame, and a record of what the viewer asks of it.
class RecordingMainWindow final : public ui::MainWindowLink {
 public:
  class Frame_ : public ui::Window {
   public:
    Frame_() { CreateFrame(L"Tallowick.LinkTest", L"Main", WS_OVERLAPPEDWINDOW, 0, nullptr, nullptr, 1200, 900, 6000, 4500); }
    ~Frame_() override { DestroyFrame(); }
  } frame;
  std::vector<std::wstring> calls;
  HWND hooked = nullptr;

  ui::Window& Frame() override { return frame; }
  void ShowStatusText(const std::wstring& text) override { calls.push_back(L"status " + text); }
  void ShowArchiveSummary(const std::wstring& archive) override { calls.push_back(L"summary " + archive); }
  bool BatchRunning() const override { return false; }
  void SetListViewerShown(bool shown) override { calls.push_back(shown ? L"shown" : L"gone"); }
  bool AdhesionMode() const override { return false; }
  void HookViewer(HWND viewer) override { hooked = viewer; }
  void UnhookViewer() override { hooked = nullptr; }
  void RefreshFolderIcons() override { calls.push_back(L"icons"); }
  void Unload() override { calls.push_back(L"unload"); }
};

}  // namespace

// The viewer stands on its own over whatever main window is registered: owned by it, docked at its
// right edge with its height, and telling it when it is shown and gone.
TEST(MainWindowLink, ViewerDocksAtTheRegisteredMainWindowAndReportsItsState) {
  frmListViewer& viewer = frmlistviewer();
  viewer.Unload();
  RecordingMainWindow main;
  ui::MainWindowLink* before = ui::RegisterMainWindow(&main);

  viewer.Show();
  ASSERT_TRUE(viewer.IsLoaded());
  EXPECT_EQ(GetWindow(viewer.Handle(), GW_OWNER), main.frame.Handle());
  EXPECT_EQ(main.hooked, viewer.Handle());
  EXPECT_NEAR(viewer.Left(), main.frame.Left() + main.frame.Width(), ui::TwipsPerPixelX());
  EXPECT_NEAR(viewer.Top(), main.frame.Top(), ui::TwipsPerPixelY());
  EXPECT_NEAR(viewer.Height(), main.frame.Height(), ui::TwipsPerPixelY());

  viewer.Unload();
  EXPECT_EQ(main.hooked, nullptr);
  EXPECT_EQ(main.calls, (std::vector<std::wstring>{L"shown", L"gone"}));

  ui::RegisterMainWindow(before);
}

// Without a main window the link is an unloaded frame that changes nothing.
TEST(MainWindowLink, StandsInForAMissingMainWindow) {
  ui::MainWindowLink* before = ui::RegisterMainWindow(nullptr);
  ui::MainWindowLink& none = ui::mainWindow();
  EXPECT_FALSE(none.Frame().IsLoaded());
  EXPECT_EQ(none.Frame().Handle(), nullptr);
  EXPECT_FALSE(none.BatchRunning());
  none.ShowStatusText(L"x");
  none.Unload();
  ui::RegisterMainWindow(before);
  EXPECT_EQ(&ui::mainWindow(), before ? before : &none);
}
