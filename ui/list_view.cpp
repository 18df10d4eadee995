#include "ui/list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <numeric>

#include "ui/twips.h"

namespace ui {

bool ListView::Create(HWND parent, int id, int left, int top, int width, int height) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  if (!CreateChild(parent, id, WC_LISTVIEWW, L"",
                   WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, WS_EX_CLIENTEDGE, left,
                   top, width, height)) {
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
  return (format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? ColumnAlignment::Right : ColumnAlignment::Left;
}

void ListView::AddRows(const std::vector<Row>& rows) {
  const int columns = ColumnCount();
  int index = ListCount();
  SendMessageW(Handle(), LVM_SETITEMCOUNT, index + static_cast<int>(rows.size()), LVSICF_NOINVALIDATEALL);
  rows_.reserve(rows_.size() + rows.size());
  for (const Row& row : rows) {
    Row kept(row.begin(), row.begin() + std::min<size_t>(row.size(), static_cast<size_t>(columns)));
    kept.resize(static_cast<size_t>(columns));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(kept.empty() ? L"" : kept[0].c_str());
    item.lParam = static_cast<LPARAM>(rows_.size());
    const int at = static_cast<int>(SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) continue;
    for (int column = 1; column < columns; ++column) {
      LVITEMW sub{};
      sub.iSubItem = column;
      sub.pszText = const_cast<wchar_t*>(kept[static_cast<size_t>(column)].c_str());
      SendMessageW(Handle(), LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&sub));
    }
    rows_.push_back(std::move(kept));
    ++index;
  }
}

void ListView::Clear() {
  SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
  rows_.clear();
}

int ListView::ListCount() const { return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0)); }

std::wstring ListView::ItemText(int row, int column) const {
  if (row < 0 || row >= ListCount()) return L"";
  std::wstring text(256, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto length =
        static_cast<size_t>(SendMessageW(Handle(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(text.size() * 2);
  }
}

void ListView::SetRedraw(bool redraw) {
  SendMessageW(Handle(), WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  if (redraw) InvalidateRect(Handle(), nullptr, TRUE);
}

int ListView::SelectedIndex() const {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ListView::SetSelectedIndex(int index) {
  LVITEMW clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  if (index < 0 || index >= ListCount()) return;
  LVITEMW select{};
  select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Handle(), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&select));
  SendMessageW(Handle(), LVM_ENSUREVISIBLE, index, FALSE);
}

namespace {

struct SortContext {
  const std::vector<ListView::Row>* rows;
  const std::vector<int>* rank;  // each row id's place before the sort
  size_t column;
  bool descending;
};

int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM context) {
  const auto& sort = *reinterpret_cast<const SortContext*>(context);
  const auto a = static_cast<size_t>(first);
  const auto b = static_cast<size_t>(second);
  int order = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, (*sort.rows)[a][sort.column].c_str(), -1,
                             (*sort.rows)[b][sort.column].c_str(), -1) -
              CSTR_EQUAL;
  if (sort.descending) order = -order;
  if (order != 0) return order;
  return (*sort.rank)[a] - (*sort.rank)[b];
}

}  // namespace

void ListView::Sort(int column, bool descending) {
  if (column < 0 || column >= ColumnCount()) return;
  std::vector<int> rank(rows_.size(), 0);
  const int count = ListCount();
  for (int index = 0; index < count; ++index) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    SendMessageW(Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (item.lParam >= 0 && static_cast<size_t>(item.lParam) < rank.size())
      rank[static_cast<size_t>(item.lParam)] = index;
  }
  SortContext context{&rows_, &rank, static_cast<size_t>(column), descending};
  SendMessageW(Handle(), LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&CompareRows));
}

ListFill::ListFill(ListView& list) : list_(list) {
  list_.SetVisible(false);
  list_.SetRedraw(false);
}

ListFill::~ListFill() {
  list_.SetRedraw(true);
  list_.SetVisible(true);
}

}  // namespace ui
