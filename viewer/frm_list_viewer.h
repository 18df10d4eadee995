// The archive viewer window.
#pragma once

#include <string>

#include "common/program_context.h"
#include "ui/window.h"

class frmListViewer : public ui::Window {
 public:
  std::wstring CurrentFile;  // the archive shown
  // The type name recorded whenever an archive is detected, counted or sized: the program context's.
  std::wstring& ArchiveType = programContext().ArchiveType;

  // Loads the window if needed and shows it without making it modal.
  void Show();
  // Runs the viewer's unload handler and destroys the window.
  void Unload();
};

frmListViewer& frmlistviewer();
