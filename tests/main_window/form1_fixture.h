// Runs the main window's start-up in a temporary program folder, and shuts it down afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "main_window/form1.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the main window with this command-line text (start-up runs).
  void Load(const std::wstring& commandText = L"");
  // Loads the main window with an empty list and UNLHA32 as the only archiver present.
  void LoadWithOnlyUnLha32();
  // Unloads it (shut-down runs).
  void Unload();

  std::wstring IniPath() const { return folder_ / L"Tallowick.ini"; }
  void WriteIniFile(std::string_view bytes) { testing_support::WriteFileBytes(IniPath(), bytes); }

  testing_support::TempDir folder_;
  testing_support::ProgramEndRecorder ends_;
  testing_support::ScriptedPrompts prompts_;
};
