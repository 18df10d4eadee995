// For the batch and the pre-scan run as plain functions, without the main window: a sink that
// notes what they show, and a fixture with a program folder, scripted prompts and no archiver
// present.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archivers/archive_types.h"
#include "main_window/extract_batch.h"
#include "main_window/form1.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

// Every call in order, as text: "status …", "size …", "removed <position>", "clock", "box …".
// Repaints are only counted: when they come depends on the time taken. Boxes go on to the scripted
// prompts.
class RecordingSink : public ExtractBatch::Sink {
 public:
  void Status(const std::wstring& text) override { events.push_back(L"status " + text); }
  void Repaint() override { ++repaints; }
  void SizeStatus(const std::wstring& text) override { events.push_back(L"size " + text); }
  void Removed(size_t position) override { events.push_back(L"removed " + std::to_wstring(position)); }
  void ClockStarted() override { events.push_back(L"clock"); }
  int Message(const std::wstring& text, UINT style) override {
    events.push_back(L"box " + text);
    if (whileShown) whileShown();
    return Sink::Message(text, style);
  }
  bool StopRequested() override { return stopNow || (stopBefore >= 0 && ++asked > stopBefore); }

  // The texts of one kind ("status", "box"...), in order.
  std::vector<std::wstring> Of(const std::wstring& kind) const {
    std::vector<std::wstring> texts;
    for (const std::wstring& event : events) {
      if (event.starts_with(kind + L" ")) texts.push_back(event.substr(kind.size() + 1));
    }
    return texts;
  }

  std::vector<std::wstring> events;
  int repaints = 0;
  std::function<void()> whileShown;  // runs while each box is up
  int stopBefore = -1;               // the stop is asked for before the archive of this index
  bool stopNow = false;              // the stop is asked for from now on
  int asked = 0;
};

// The settings file and the log live in a temporary program folder; every archiver is absent until
// a test says otherwise. No window is made.
class PlainBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1().MyPath = folder_.Path();
    form1().MODETYPE = L"NORMAL";
    SetAllPresent(false);
  }
  void TearDown() override {
    SetAllPresent(false);
    form1().MyPath.clear();
  }

  static void SetAllPresent(bool present) { testing_support::SetEveryPresenceFlag(present); }
  std::wstring IniPath() const { return folder_ / L"Tallowick.ini"; }
  void WriteIniFile(std::string_view bytes) { testing_support::WriteFileBytes(IniPath(), bytes); }

  testing_support::TempDir folder_;
  testing_support::ScriptedPrompts prompts_;
  RecordingSink sink_;
};
