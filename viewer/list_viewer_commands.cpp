// The viewer's extraction, opening and deletion commands.
#include "viewer/frm_list_viewer.h"

// Placeholders until the commands land.
bool frmListViewer::ExtractFile(const std::wstring&, std::wstring&, std::wstring&, std::wstring&) { return false; }
int frmListViewer::ExtractFileFromSfx(const std::wstring&, const std::wstring&, const std::wstring&) { return 1; }
void frmListViewer::mnuOpen_Click() {}
void frmListViewer::mnuOpenApoint_Click() {}
void frmListViewer::mnuOpenAlways_Click() {}
void frmListViewer::mnuExtractApoint_Click() {}
void frmListViewer::mnuExtractAlways_Click() {}
void frmListViewer::mnuExtractToMyDocument_Click() {}
void frmListViewer::mnuExtractToDesktop_Click() {}
void frmListViewer::mnuExtractToSystem_Click() {}
void frmListViewer::mnuExtractToWindows_Click() {}
void frmListViewer::mnuDelete_Click() {}
bool frmListViewer::DeleteArchiveEntry(const std::wstring&, const std::wstring&) { return false; }
