// The archive viewer window.
#pragma once

#include <string>
#include <vector>

#include "common/program_context.h"
#include "viewer/entry_listing.h"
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

  // Replaces the entry list's rows with these, in this order.
  void ShowEntries(std::vector<ArchiverDLL_ListViewer::EntryRow> rows);
  // The rows the entry list holds.
  const std::vector<ArchiverDLL_ListViewer::EntryRow>& Entries() const { return entries_; }

 private:
  std::vector<ArchiverDLL_ListViewer::EntryRow> entries_;
};

frmListViewer& frmlistviewer();
