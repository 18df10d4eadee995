// Another process's list view, read and driven from a test.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/handles.h"

// Another process's list view, read and driven through buffers in that process: the list view's
// messages carry pointers.
class RemoteListView {
 public:
  // Opens the process that owns the list's window and allocates one buffer there, used again by
  // each call that passes a structure. If the process cannot be opened, buffer_ stays null.
  explicit RemoteListView(HWND list) : list_(list) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    process_.Attach(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (process_) buffer_ = VirtualAllocEx(process_.Get(), nullptr, kBufferSize, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteListView() {
    // Runs before process_ is destroyed, so the handle is still open here. MEM_RELEASE requires a
    // size of 0 and frees the whole allocation.
    if (buffer_) VirtualFreeEx(process_.Get(), buffer_, 0, MEM_RELEASE);
  }
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  int Count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

  std::wstring Text(int row, int column) const {
    if (!buffer_) return L"<no buffer>";
    // The buffer holds the LVITEMW first and the text right after it. pszText must be this remote
    // address, since the list view writes the text in its own process.
    auto* remoteText = static_cast<char*>(buffer_) + sizeof(LVITEMW);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remoteText);
    item.cchTextMax = kTextChars;
    WriteProcessMemory(process_.Get(), buffer_, &item, sizeof(item), nullptr);
    const auto length = SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buffer_));
    // The message answers the number of characters copied, without the terminator, so just those
    // are read back: "b.txt" gives 5 characters, 10 bytes.
    std::wstring text(static_cast<size_t>(length), L'\0');
    ReadProcessMemory(process_.Get(), remoteText, text.data(), text.size() * sizeof(wchar_t), nullptr);
    return text;
  }

  std::vector<std::vector<std::wstring>> Rows() const {
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < Count(); ++row) {
      std::vector<std::wstring>& cells = rows.emplace_back();
      for (int column = 0; column < 5; ++column) cells.push_back(Text(row, column));
    }
    return rows;
  }

  // Selects the row whose name is `name` and nothing else; false when there is none.
  bool Select(const std::wstring& name) const {
    for (int row = 0; row < Count(); ++row) {
      if (Text(row, 0) != name) continue;
      SelectRow(row);
      return true;
    }
    return false;
  }
  // Selects row `row` and nothing else.
  void SelectRow(int row) const {
    // Row -1 addresses all rows, so selection and focus are cleared everywhere before one row gets
    // them.
    SetState(-1, 0);
    SetState(row, LVIS_SELECTED | LVIS_FOCUSED);
  }

 private:
  static constexpr int kTextChars = 1024;
  static constexpr size_t kBufferSize = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);

  void SetState(int row, UINT state) const {
    LVITEMW item{};
    // The mask names both bits even when state is 0, which is what clears them; bits outside the
    // mask keep their value.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    WriteProcessMemory(process_.Get(), buffer_, &item, sizeof(item), nullptr);
    SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(buffer_));
  }

  HWND list_;
  win::KernelHandle process_;
  void* buffer_ = nullptr;
};
