// What the tests of the archive check, the counts and sizes and the own-folder decision share: the
// stand-ins with a journal, the program folder, the presence flags and [GENERAL] Use7Zip.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "archivers/archive_types.h"
#include "main_window/form1.h"
#include "common/settings_file.h"
#include "support/standins.h"
#include "support/test_support.h"

namespace inspection {

using ArchiveTypes::Archiver;

class InspectionTest : public ::testing::Test {
 protected:
  InspectionTest() {
    Form1& f = form1();
    saved_ = {f.MyPath, f.RKEXEPath, f.YZ2DECPath};
    f.MyPath = standins_.Folder().Path();
    // The console stand-ins lie beside the test program.
    f.RKEXEPath = f.YZ2DECPath = testing_support::ProgramFolder();
    Present({});
  }
  ~InspectionTest() override {
    Present({});
    Form1& f = form1();
    f.MyPath = saved_[0];
    f.RKEXEPath = saved_[1];
    f.YZ2DECPath = saved_[2];
  }

  // Sets exactly these presence flags.
  static void Present(const std::vector<Archiver>& present) {
    testing_support::SetEveryPresenceFlag(false);
    for (Archiver archiver : present) programContext().*ArchiveTypes::Info(archiver).presenceFlag = true;
  }
  // Every library and console archiver.
  static void AllPresent() { testing_support::SetEveryPresenceFlag(true); }
  // All but the console archivers, whose runs take a while.
  static void LibrariesPresent() {
    AllPresent();
    form1().IsRKEXE = form1().IsYz2DEC = false;
  }

  static void Use7Zip(bool on) { Module4::WriteIni(L"Tallowick.ini", L"GENERAL", L"Use7Zip", on ? L"1" : L"0"); }
  void UnZipVersion(int version) { standins_.SetControl("UNZIP32", "version", std::to_string(version)); }

  std::wstring Write(const std::wstring& name, const standin::Archive& archive) const {
    return standins_.WriteArchive(name, archive);
  }
  std::wstring WriteBroken(const std::wstring& name) const {
    const std::wstring path = standins_.Folder() / name;
    testing_support::WriteFileBytes(path, "not an archive");
    return path;
  }
  static standin::Archive Entries(std::initializer_list<std::pair<const char*, uint32_t>> entries) {
    standin::Archive archive;
    for (const auto& [path, size] : entries) archive.entries.push_back(standin::File(path, size));
    return archive;
  }

  // The calls since the journal was last cleared: a library's function with its mode when it has
  // one ("UnlhaCheckArchive 0"), a console archiver's file and operation ("rk.exe check").
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.library.ends_with(".exe")) calls.push_back(line.library + " " + line.function);
      else calls.push_back(line.function + (line.mode.empty() ? "" : " " + line.mode));
    }
    return calls;
  }
  // The same with each call's result ("UnlhaFindFirst=-1").
  std::vector<std::string> CallResults() const {
    std::vector<std::string> calls;
    for (const standin::JournalLine& line : standins_.Journal()) calls.push_back(line.function + "=" + line.result);
    return calls;
  }
  void ClearCalls() const { standins_.ClearJournal(); }

  testing_support::StandinSession standins_;

 private:
  std::vector<std::wstring> saved_;
};

}  // namespace inspection
