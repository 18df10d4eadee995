// The queued-file list (the main window's List1) as a list of paths: its bound, appending to it,
// and changing many items at once.
#pragma once

#include <cstdint>
#include <string>

namespace QueuedList {

// Counts and indexes of the list are 16-bit everywhere the batch reads them.
inline constexpr int kMaxItems = 32767;

// Tells the user that the list was full and the rest was not queued.
void TellListFull();

// Appends one item unless the list is full: 1 when it was queued, 0 when it was refused.
int32_t AppendItem(const std::wstring& item);
// Whether an append was refused since the last take: an add operation stops there and tells the
// user once. Taking it clears it.
bool FullRefused();
bool TakeFullRefusal();

// Hides the list and stops its redrawing for a bulk change, so that neither the list nor its scroll
// bars are redone once per item. A nested change leaves it to the outermost one.
class BulkChange {
 public:
  BulkChange();
  ~BulkChange();
  BulkChange(const BulkChange&) = delete;
  BulkChange& operator=(const BulkChange&) = delete;

 private:
  bool wasVisible_ = false;
};

}  // namespace QueuedList
