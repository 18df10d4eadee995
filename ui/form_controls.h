// The controls of the settings windows: check boxes, option-button groups, text boxes, labels,
// frames and tooltips, at twips positions like the other controls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

// A control that reacts to its own notification before its form sees it (a check box toggles
// itself, an option button chooses itself in its group).
class SelfNotified {
 public:
  virtual ~SelfNotified() = default;
  virtual void OnOwnNotification(WORD code) = 0;
};

// Lets the control of a WM_COMMAND react to its notification first. A window calls it at the top
// of its WM_COMMAND for the check boxes and option buttons that are its own children; a tab page
// has done so for its controls before the form sees their notifications.
void NotifyCommandControl(WPARAM wParam, LPARAM lParam);

// A check box with the three values 0 (clear), 1 (ticked) and 2 (greyed). The user's click moves
// between 0 and 1 only. A value outside 0..2 shows clear and is kept as it is until the user
// clicks the box, so that writing the box back does not change what the user never touched.
class CheckBox : public Control, public SelfNotified {
 public:
  bool Create(HWND parent, int id, const std::wstring& caption, int left, int top, int width, int height);
  int Value() const;
  void SetValue(int value);
  void OnOwnNotification(WORD code) override;

 private:
  std::optional<int> untouched_;  // a value the box cannot show
};

class OptionGroup;

// One button of an option group; its index in the group is the order in which it was added.
class OptionButton : public Control, public SelfNotified {
 public:
  bool Create(OptionGroup& group, HWND parent, int id, const std::wstring& caption, int left, int top, int width,
              int height);
  bool Value() const;
  void OnOwnNotification(WORD code) override;

 private:
  OptionGroup* group_ = nullptr;
};

// The buttons of which at most one is chosen. Index -1: none chosen (a value out of range).
class OptionGroup {
 public:
  int Index() const;
  // Chooses the button; any index without a button leaves none chosen.
  void SetIndex(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  OptionButton& Button(int index) { return *buttons_.at(static_cast<size_t>(index)); }

 private:
  friend class OptionButton;
  std::vector<OptionButton*> buttons_;
};

// A one-line text box; `masked` shows "*" for each character.
class TextBox : public Control {
 public:
  bool Create(HWND parent, int id, int left, int top, int width, int height, bool masked = false);
  std::wstring Text() const { return Caption(); }
  // Sets the text as the program's own: the box counts as not modified.
  void SetText(const std::wstring& text);
  // Whether the user changed the text since the last SetText or ClearModified (typing or a paste).
  bool Modified() const;
  void ClearModified();
};

// A list whose text the user may also type (a drop-down combo box); its text is Caption().
class EditableList : public Control {
 public:
  bool Create(HWND parent, int id, int left, int top, int width, int height);
  void AddItem(const std::wstring& item);
  int ListCount() const;
  std::wstring List(int index) const;
};

// A fixed text beside other controls.
class Label : public Control {
 public:
  bool Create(HWND parent, int id, const std::wstring& caption, int left, int top, int width, int height);
};

// A frame with a caption around a group of controls.
class Frame : public Control {
 public:
  bool Create(HWND parent, int id, const std::wstring& caption, int left, int top, int width, int height);
};

// The tips that show when the pointer rests on a control.
class ToolTips {
 public:
  ToolTips() = default;
  ToolTips(const ToolTips&) = delete;
  ToolTips& operator=(const ToolTips&) = delete;
  ~ToolTips();

  // The tips of the controls of `owner` (a top-level window).
  bool Create(HWND owner);
  void Add(const Control& control, const std::wstring& text);
  // The tip of the control, "" when it has none.
  std::wstring Text(const Control& control) const;

 private:
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
};

}  // namespace ui
