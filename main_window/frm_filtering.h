// The filtering window: thins out the queued-file list by file-name and extension terms, and undoes
// that through "original.lst", the list from before the first filter.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/form_controls.h"
#include "ui/window.h"

// A label, frame or option button made here with its class and style: the two option buttons are
// automatic ones that choose between themselves.
class FilteringControl : public ui::Control {
 public:
  using Control::CreateChild;
  bool Checked() const;
  void SetChecked(bool checked);
};

class frmFiltering : public ui::Window {
 public:
  FilteringControl Label1, Label2, Frame1, optInclude, optNotInclude;
  ui::EditableList cmbFilterFileName, cmbFilterExtension;
  ui::Button Btn_Execute, Btn_NonExecute, Btn_Close;

  // Shows the window over the main window, which takes no input until it closes.
  void ShowModal();
  // Creates the window and its controls (hidden) and runs Form_Load.
  void Load();
  void Unload();

  void Form_Load();
  void Btn_Execute_Click();
  void Btn_NonExecute_Click();
  void Btn_Close_Click();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadFilterHistory(ui::EditableList& combo, const std::wstring& historyPath);
  void SaveFilterHistory(const ui::EditableList& combo, const std::wstring& historyPath);
  void ApplyFilter();
};

frmFiltering& frmfiltering();
