/*
 * Shows rows of text in a report list that stores no text itself: the control asks for each cell
 * by notification and is answered from rows_. shown_ maps a displayed position to a row, so
 * sorting reorders positions while the rows stay in place. The parent has to pass the list's
 * notifications to HandleNotify, or the cells have no text. Columns come before rows, since a row
 * is fitted to the column count when it is added. ListFill keeps the list hidden and unpainted for
 * the length of a scope.
 */
#include "ui/list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "ui/twips.h"

namespace ui {

bool ListView::Create(HWND parent, int id, int left, int top, int width, int height) {
  // Registers the list view's window class, which must exist before the child can be created.
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  if (!CreateChild(parent, id, WC_LISTVIEWW, L"",
                   WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_OWNERDATA,
                   WS_EX_CLIENTEDGE, left, top, width, height)) {
    return false;
  }
  ListView_SetExtendedListViewStyle(Handle(), LVS_EX_FULLROWSELECT);
  return true;
}

void ListView::AddColumn(const std::wstring& header, int width, ColumnAlignment alignment) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.fmt = alignment == ColumnAlignment::Right ? LVCFMT_RIGHT : LVCFMT_LEFT;
  column.cx = TwipsToPixelsX(std::max(width, 0));
  column.pszText = const_cast<wchar_t*>(header.c_str());
  // Inserting at the current count puts the new column last.
  SendMessageW(Handle(), LVM_INSERTCOLUMNW, ColumnCount(), reinterpret_cast<LPARAM>(&column));
}

int ListView::ColumnCount() const {
  const HWND header = ListView_GetHeader(Handle());
  return header ? Header_GetItemCount(header) : 0;
}

int ListView::ColumnWidth(int column) const {
  return PixelsToTwipsX(static_cast<int>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, column, 0)));
}

void ListView::SetColumnWidth(int column, int width) {
  // A negative width would ask the control to size the column itself.
  SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, column, MAKELPARAM(TwipsToPixelsX(std::max(width, 0)), 0));
}

void ListView::SetColumnAlignment(int column, ColumnAlignment alignment) {
  LVCOLUMNW format{};
  format.mask = LVCF_FMT;
  format.fmt = alignment == ColumnAlignment::Right ? LVCFMT_RIGHT : LVCFMT_LEFT;
  SendMessageW(Handle(), LVM_SETCOLUMNW, column, reinterpret_cast<LPARAM>(&format));
}

ColumnAlignment ListView::GetColumnAlignment(int column) const {
  LVCOLUMNW format{};
  format.mask = LVCF_FMT;
  SendMessageW(Handle(), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&format));
  // The format field carries other bits beside the alignment, hence the mask. A centred column
  // would read as Left.
  return (format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? ColumnAlignment::Right : ColumnAlignment::Left;
}

void ListView::AddRows(std::vector<Row> rows) {
  const size_t columns = static_cast<size_t>(ColumnCount());
  rows_.reserve(rows_.size() + rows.size());
  shown_.reserve(shown_.size() + rows.size());
  for (Row& row : rows) {
    // Short rows are padded with empty texts and longer ones are cut to the columns present now.
    row.resize(columns);
    // Taken before the push, the size is the new row's own index: with 3 rows held, the first new
    // one gets 3. New rows go to the end even after a sort.
    shown_.push_back(rows_.size());
    rows_.push_back(std::move(row));
  }
  // The control learns only the new count; LVSICF_NOSCROLL keeps the scroll position.
  SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(shown_.size()), LVSICF_NOSCROLL);
}

void ListView::Clear() {
  // The control drops its items first, so it never counts more items than there are rows here.
  SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
  rows_.clear();
  shown_.clear();
}

int ListView::ListCount() const { return static_cast<int>(shown_.size()); }

// `index` is a displayed position, not a place in rows_. Out-of-range positions give an empty
// text. The reference holds only until rows are added or cleared.
const std::wstring& ListView::Text(int index, int column) const {
  static const std::wstring none;
  if (index < 0 || static_cast<size_t>(index) >= shown_.size() || column < 0) return none;
  const Row& row = rows_[shown_[static_cast<size_t>(index)]];
  return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : none;
}

std::wstring ListView::ItemText(int row, int column) const { return Text(row, column); }

// True means the notification was answered and `result` is what the window procedure should
// return; on false `result` is left alone.
bool ListView::HandleNotify(const NMHDR& header, LRESULT& result) const {
  if (header.hwndFrom != Handle()) return false;
  if (header.code == LVN_GETDISPINFOW) {
    LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
      lstrcpynW(item.pszText, Text(item.iItem, item.iSubItem).c_str(), item.cchTextMax);
    result = 0;
    return true;
  }
  if (header.code == LVN_ODFINDITEMW) {
    // Typing in the list: the next row from the start whose name begins with (or is) the text.
    const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
    // -1 tells the control that no row matches.
    result = -1;
    if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz || shown_.empty()) return true;
    const std::wstring_view wanted = find.lvfi.psz;
    const int count = ListCount();
    const int start = find.iStart >= 0 && find.iStart < count ? find.iStart : 0;
    for (int step = 0; step < count; ++step) {
      const int index = (start + step) % count;
      // Without LVFI_WRAP the search ends at the last row: with 8 rows and start 5 it tries 5, 6
      // and 7, and stops when the index comes round to 0.
      if (!(find.lvfi.flags & LVFI_WRAP) && index < start) break;
      const std::wstring& name = Text(index, 0);
      const bool partial = (find.lvfi.flags & LVFI_PARTIAL) != 0;
      // The length test comes first, so the comparison never reads past the name. With a partial
      // search "ab" finds "Abacus", as case is ignored; otherwise the lengths must be equal.
      if ((partial ? name.size() >= wanted.size() : name.size() == wanted.size()) &&
          CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(), static_cast<int>(wanted.size()),
                         wanted.data(), static_cast<int>(wanted.size())) == CSTR_EQUAL) {
        result = index;
        break;
      }
    }
    return true;
  }
  return false;
}

void ListView::SetRedraw(bool redraw) {
  SendMessageW(Handle(), WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  // Changes made while drawing was off have not been painted, so the whole list is repainted.
  if (redraw) InvalidateRect(Handle(), nullptr, TRUE);
}

int ListView::SelectedIndex() const {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ListView::SetSelectedIndex(int index) {
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Item -1 stands for all items; the empty state under this mask clears both selection and focus.
  // An index out of range therefore leaves nothing selected.
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  if (index < 0 || index >= ListCount()) return;
  LVITEMW select{};
  select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Handle(), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&select));
  SendMessageW(Handle(), LVM_ENSUREVISIBLE, index, FALSE);
}

void ListView::Sort(int column, bool descending) {
  if (column < 0 || column >= ColumnCount()) return;
  const int selected = SelectedIndex();
  // The control keeps the selection by position, which will mean another row after the sort, so
  // the row's index in rows_ is remembered instead.
  const std::optional<size_t> selectedRow = selected >= 0 && static_cast<size_t>(selected) < shown_.size()
                                                ? std::optional(shown_[static_cast<size_t>(selected)])
                                                : std::nullopt;
  const auto key = static_cast<size_t>(column);
  const auto text = [&](size_t row) -> const std::wstring& {
    static const std::wstring none;
    return key < rows_[row].size() ? rows_[row][key] : none;
  };
  // Stable: rows with equal texts keep the order they were shown in.
  std::stable_sort(shown_.begin(), shown_.end(), [&](size_t a, size_t b) {
    // Swapping the operands, rather than negating the result, keeps equal rows unordered either
    // way, so descending order stays stable too.
    if (descending) std::swap(a, b);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text(a).c_str(), -1, text(b).c_str(), -1) ==
           CSTR_LESS_THAN;
  });
  if (selectedRow) {
    // With rows "b", "c", "a" shown_ goes from 0, 1, 2 to 2, 0, 1; a selected "b" moves from
    // position 0 to 1. Selecting it again also scrolls it into view.
    const auto at = std::find(shown_.begin(), shown_.end(), *selectedRow);
    SetSelectedIndex(static_cast<int>(at - shown_.begin()));
  }
  // The item count has not changed, so the control must be told to ask for its texts again.
  InvalidateRect(Handle(), nullptr, TRUE);
}

// Holds a reference, so the list must outlive this object.
ListFill::ListFill(ListView& list) : list_(list) {
  list_.SetVisible(false);
  list_.SetRedraw(false);
}

ListFill::~ListFill() {
  // Undone in reverse order, on every way out of the scope, exceptions included. The list ends up
  // visible even if it was hidden before.
  list_.SetRedraw(true);
  list_.SetVisible(true);
}

}  // namespace ui
