/*
 * Points start-up at the temporary folder and fixes the single-instance answer before a test loads
 * the window, and lifts both overrides only once the window is unloaded.
 */
#include "form1_fixture.h"

#include "main_window/command_line.h"
#include "main_window/single_instance.h"

void Form1Test::SetUp() {
  std::wstring folder = folder_.Path();
  folder.pop_back();  // the platform reports the folder without its trailing backslash
  StartUp::OverrideProgramFolder(folder);
  StartUp::OverrideAnotherInstanceRunning(false);
  Form1& f = form1();
  f.UNZIP32_Status.reset();
  f.IsUnZip32 = false;
  // Keeps the trailing backslash that the override above drops.
  f.MyPath = folder_.Path();
}

void Form1Test::TearDown() {
  Unload();
  StartUp::OverrideProgramFolder(std::nullopt);
  StartUp::OverrideAnotherInstanceRunning(std::nullopt);
}

void Form1Test::Load(const std::wstring& commandText) {
  form1().SetCommandText(commandText);
  form1().Load();
  testing_support::PumpMessages();
}

void Form1Test::LoadWithOnlyUnLha32() {
  Load();
  // Must follow Load, so that these flags replace whatever start-up left in them.
  testing_support::SetEveryPresenceFlag(false);
  form1().IsUnLha32 = true;
  form1().List1.Clear();
}

void Form1Test::Unload() {
  form1().Unload();
  testing_support::PumpMessages();
}
