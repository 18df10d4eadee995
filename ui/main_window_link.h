// What the viewer and the settings windows need of the main window. The main window opens them and
// sits above them: they never name it, but reach it through the link it registers once at start-up.
// Until one is registered (a window used on its own) the link stands for a main window that is not
// loaded: an empty frame, and calls that change nothing.
#pragma once

#include <windows.h>

#include <string>

#include "ui/window.h"

namespace ui {

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;

  // The main window itself: the owner of the other windows, its bounds, its enabling.
  virtual Window& Frame() = 0;
  // The status bar's message panel.
  virtual void ShowStatusText(const std::wstring& text) = 0;
  // The status bar's count and unpacked-size panels for an archive; both empty when it cannot be
  // counted, or for an empty path.
  virtual void ShowArchiveSummary(const std::wstring& archive) = 0;
  // True while a batch runs: the other windows take no commands that call the archivers then.
  virtual bool BatchRunning() const = 0;

  // --- Docking of the viewer ---
  // The viewer tells when it is shown and when it is gone.
  virtual void SetListViewerShown(bool shown) = 0;
  // Whether the viewer and the main window move and size together.
  virtual bool AdhesionMode() const = 0;
  // The viewer's window procedure that docks and undocks it, installed while the viewer is loaded
  // and put back when it unloads.
  virtual void HookViewer(HWND viewer) = 0;
  virtual void UnhookViewer() = 0;

  // --- After the settings windows ---
  // The status bar's two folder icons, shown anew from the stored settings.
  virtual void RefreshFolderIcons() = 0;
  // The end of a start that only showed the settings: the main window unloads and the program ends.
  virtual void Unload() = 0;
};

// The main window registers itself (and null when it goes); the link registered before is returned.
MainWindowLink* RegisterMainWindow(MainWindowLink* link);
// The registered main window, or the unloaded stand-in.
MainWindowLink& mainWindow();

}  // namespace ui
