// The filtering window: thins out the queued-file list by file-name and extension terms, and undoes
// that through "original.lst", the list from before the first filter.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/window.h"

// A control made here with its class and style; the ui layer has no editable combo box, option
// button, label or frame of its own.
class FilteringControl : public ui::Control {
 public:
  using Control::CreateChild;
  bool Checked() const;
  void SetChecked(bool checked);
  int ListCount() const;
  std::wstring List(int index) const;
};

class frmFiltering : public ui::Window {
 public:
  FilteringControl Label1, cmbFilterFileName, Label2, cmbFilterExtension, Frame1, optInclude, optNotInclude;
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
  void LoadFilterHistory(FilteringControl& combo, const std::wstring& historyPath);
  void SaveFilterHistory(const FilteringControl& combo, const std::wstring& historyPath);
  void ApplyFilter();
};

frmFiltering& frmfiltering();
