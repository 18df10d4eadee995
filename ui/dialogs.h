// The file-open, file-save and folder dialogs (Module2), shown through the prompt seam.
#pragma once

#include <windows.h>

#include <string>

namespace Module2 {

// The chosen full path followed by NUL characters up to 250 characters (cut it at the first NUL);
// "" after Cancel or when the dialog fails. `filter` holds description and pattern pairs, each
// followed by a NUL character (build it with embedded NULs; the closing NUL is added here).
std::wstring ShowOpenFileDialog(HWND owner, const std::wstring& filter, const std::wstring& initialDir);

// As ShowOpenFileDialog, with the save dialog. No extension is added.
std::wstring ShowSaveFileDialog(HWND owner, const std::wstring& filter, const std::wstring& initialDir);

// The chosen folder followed by NUL characters up to 256 characters (cut it at the first NUL; a
// folder without a file-system path gives only NULs); "" after Cancel.
std::wstring BrowseForFolder(HWND owner);

}  // namespace Module2
