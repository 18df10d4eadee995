// A list view in report style: columns sized in twips, rows added in bulk, sorting by a column's text.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

enum class ColumnAlignment { Left, Right };

// The control holds no texts of its own: it asks for them as it paints, and this object answers from
// the rows it keeps (the form passes the list's notifications to HandleNotify). Filling is then one
// count, however many rows.
class ListView : public Control {
 public:
  using Row = std::vector<std::wstring>;  // one text per column, from the first

  bool Create(HWND parent, int id, int left, int top, int width, int height);

  // Columns are numbered from 0 here. Widths are in twips.
  void AddColumn(const std::wstring& header, int width, ColumnAlignment alignment = ColumnAlignment::Left);
  int ColumnCount() const;
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  void SetColumnAlignment(int column, ColumnAlignment alignment);
  ColumnAlignment GetColumnAlignment(int column) const;

  // Appends the rows, in this order; texts beyond the column count are ignored.
  void AddRows(std::vector<Row> rows);
  void Clear();
  int ListCount() const;
  std::wstring ItemText(int row, int column) const;

  // Whether the list paints itself as it changes (off while filling in bulk).
  void SetRedraw(bool redraw);

  // The selected row (the first when several), -1 when none.
  int SelectedIndex() const;
  // Selects and focuses that row alone; -1 clears the selection.
  void SetSelectedIndex(int index);

  // Orders the rows by one column's text, case-insensitively; rows with equal texts keep their order.
  // The selection stays with its row.
  void Sort(int column, bool descending);

  // Answers the list's requests for texts and for a row by its first letters; true when the
  // notification was one of those.
  bool HandleNotify(const NMHDR& header, LRESULT& result) const;

 private:
  const std::wstring& Text(int index, int column) const;

  std::vector<Row> rows_;      // in the order they were added, each cut or padded to the columns
  std::vector<size_t> shown_;  // the rows_ index shown at each position
};

// Hides a list and stops its painting for a bulk change; shows it and paints it again however the
// change ends.
class ListFill {
 public:
  explicit ListFill(ListView& list);
  ~ListFill();
  ListFill(const ListFill&) = delete;
  ListFill& operator=(const ListFill&) = delete;

 private:
  ListView& list_;
};

}  // namespace ui
