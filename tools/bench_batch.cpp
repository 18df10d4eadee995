// Times a batch of small stand-in archives through the Start command, pre-scan on, against the time
// the stand-in library itself spends on the same calls (run by tools/bench_batch.sh). Arguments: a
// work folder and an empty folder to act as the program folder; optionally the number of archives,
// "zip" to take the real ZIP archives the script made in the work folder's "in" instead of archives
// in the stand-ins' own format (anything else: not), and the number for the one-name case. The batch is timed once more
// with deletion on, which adds the checks before each deletion and learns the entries' names from the own-folder scan.
// Then, with own folders on and one target, archives that all share one name (each in a folder of its own) against as
// many differently named ones: the run's record must not cost more with every archive of one name. Then archives of 50
// files each with deletion off and on, into a folder that holds them all already and into own folders made for them:
// what the deletion's checks of the files cost.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archivers/archive_types.h"
#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "common/paths.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "standins/standin_archive.h"
#include "ui/program_end.h"
#include "ui/prompt.h"
#include "tools/bench_clock.h"

namespace {

// Nobody is there to answer; the end box is the only one expected.
class QuietPrompts : public ui::PromptResponder {
 public:
  ui::PromptAnswer Answer(const ui::PromptRequest& request) override {
    ++count;
    last = request.text;
    return {IDOK, L""};
  }
  int count = 0;
  std::wstring last;
};

std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The library calls the program cannot do without, per archive: the pre-scan's check, the size
// (check and a walk), the own-folder scan (a walk) and the extraction; a ZIP's two checks each ask
// UNZIP32's version first.
constexpr int kCallsPerArchive = 1 + 1 + 4 + 4 + 1;
constexpr int kZipVersionCalls = 2;
constexpr int kRounds = 5;
constexpr int kOneNameRounds = 2;
constexpr int kFiftyArchives = 100;
constexpr int kFiftyEntries = 50;

void StandinCalls(ArchiverDLL::Library& library, bool zip, HWND owner, const std::string& archive,
                  const std::string& target) {
  ArchiverDLL::INDIVIDUALINFO info{};
  for (int check = 0; check < 2; ++check) {
    if (zip) library.GetVersion();
    library.CheckArchive(archive, 0);
  }
  for (int walk = 0; walk < 2; ++walk) {
    ArchiverDLL::HARC handle = library.OpenArchive(owner, archive, zip ? 0 : 0x400000);
    if (library.FindFirst(handle, "*", &info) == 0) library.FindNext(handle, &info);
    library.CloseArchive(handle);
  }
  const std::string quoted = "\"" + archive + "\" \"" + target + "\\\"";
  library.Command(owner, zip ? "-x -o -s -V -i -C -qq " + quoted : "x -c1 -m1 -y1 -jf0 " + quoted);
}

// A Start over `paths` into `target`, made afresh unless it is there; the archives are written again
// first (with their `contents`, one for all or one each) when the batch is to delete them. Seconds.
double TimedStart(Form1& form, const std::vector<std::wstring>& paths, const std::vector<std::string>& contents,
                  const std::wstring& target, bool rewrite) {
  for (size_t i = 0; i < paths.size(); ++i) {
    if (rewrite) WriteBytes(paths[i], contents[contents.size() == 1 ? 0 : i]);
    form.List1.AddItem(paths[i]);
  }
  CreateDirectoryW(target.c_str(), nullptr);
  Module4::WriteSetting(Setting::General::AlwaysPath, target);
  const double start = Seconds();
  form.Btn_Start_Click();
  return Seconds() - start;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: bench_batch WORK-FOLDER PROGRAM-FOLDER [ARCHIVES [zip|text [ONE-NAME ARCHIVES]]]\n");
    return 2;
  }
  const std::wstring work = argv[1];
  const std::wstring programFolder = argv[2];
  const int archives = argc > 3 ? _wtoi(argv[3]) : 1000;
  const bool zip = argc > 4 && std::wstring(argv[4]) == L"zip";
  const int oneNameArchives = argc > 5 ? _wtoi(argv[5]) : archives;

  // The stand-ins keep no journal in this run.
  const std::wstring control = work + L"\\standins.ini";
  WriteBytes(control, "[standins]\r\n");
  SetEnvironmentVariableW(L"TLWK_STANDINS", control.c_str());

  std::vector<std::wstring> paths;
  CreateDirectoryW((work + L"\\in").c_str(), nullptr);
  CreateDirectoryW((work + L"\\bare").c_str(), nullptr);
  CreateDirectoryW((work + L"\\out").c_str(), nullptr);
  // Each archive's one file has a name of its own, as in a batch of different archives: one name in
  // all would take an own folder for every archive after the first. The one-name case below has one
  // file of one name in each archive, each in an own folder.
  standin::Archive oneFile;
  oneFile.entries = {standin::File("readme.txt", 64)};
  const std::string bytes = standin::Serialize(oneFile);
  for (int i = 0; i < archives; ++i) {
    paths.push_back(work + L"\\in\\a" + std::to_wstring(i) + (zip ? L".zip" : L".lzh"));
    standin::Archive archive;
    archive.entries = {standin::File("readme" + std::to_string(i) + ".txt", 64)};
    if (!zip) WriteBytes(paths.back(), standin::Serialize(archive));
  }

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  QuietPrompts prompts;
  ui::Prompt::SetResponder(&prompts);
  ui::SetProgramEndHandler([](unsigned) {});
  StartUp::OverrideProgramFolder(programFolder);
  StartUp::OverrideAnotherInstanceRunning(false);
  Form1& form = form1();
  form.Load();
  if (!form.IsLoaded()) {
    fwprintf(stderr, L"the main window did not load\n");
    return 2;
  }
  if (!(zip ? form.IsUnZip32 : form.IsUnLha32)) {
    fwprintf(stderr, L"%ls was not found beside the program\n", zip ? L"UNZIP32.DLL" : L"UNLHA32.DLL");
    return 2;
  }
  // Pre-scan on, the usual place as the target, automatic own folders, no end box.
  Module4::WriteSetting(Setting::General::PreScan, L"0");
  Module4::WriteSetting(Setting::General::AlwaysPath, work + L"\\out");
  Module4::WriteSetting(Setting::General::EndNotice, L"1");
  form.cmbTargetPlace.SetListIndex(2);

  // The stand-in alone, through the same binding, for the same archives; rounds alternate so that
  // both see the same caches, and the best of each counts.
  ArchiverDLL::Library& library =
      ArchiveTypes::Library(zip ? ArchiveTypes::Archiver::UnZip32 : ArchiveTypes::Archiver::UnLha32);
  const std::string bare = text::ToAnsi(work + L"\\bare");
  double standin = 1e9, batch = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    double start = Seconds();
    for (const std::wstring& path : paths) StandinCalls(library, zip, form.Handle(), text::ToAnsi(path), bare);
    standin = std::min(standin, Seconds() - start);

    for (const std::wstring& path : paths) form.List1.AddItem(path);
    start = Seconds();
    form.Btn_Start_Click();
    batch = std::min(batch, Seconds() - start);
  }

  int left = form.List1.ListCount();

  // Own folders on, one target each round: archives of one name, each in a folder of its own, against
  // differently named ones; with deletion off and on. The archives are written again before each round.
  Module4::WriteSetting(Setting::ExtractNormal::FileNameFolder, L"1");
  std::vector<std::wstring> oneName, manyNames;
  for (int i = 0; i < (zip ? 0 : oneNameArchives); ++i) {
    const std::wstring folder = work + L"\\names\\d" + std::to_wstring(i);
    Module5::MakeFolderTree(folder);
    oneName.push_back(folder + L"\\pack.lzh");
    manyNames.push_back(folder + L"\\pack" + std::to_wstring(i) + L".lzh");
  }
  double oneNameTime[2] = {1e9, 1e9}, manyNamesTime[2] = {1e9, 1e9};
  for (const bool deleting : {false, true}) {
    Module4::WriteSetting(Setting::ExtractNormal::DeleteArchive, deleting ? L"1" : L"0");
    for (int round = 0; round < (zip ? 0 : kOneNameRounds); ++round) {
      const std::wstring suffix = std::to_wstring(deleting) + L"-" + std::to_wstring(round);
      oneNameTime[deleting] =
          std::min(oneNameTime[deleting], TimedStart(form, oneName, {bytes}, work + L"\\one-name-" + suffix, true));
      manyNamesTime[deleting] = std::min(manyNamesTime[deleting],
                                         TimedStart(form, manyNames, {bytes}, work + L"\\many-names-" + suffix, true));
    }
  }
  left += form.List1.ListCount();
  for (const std::wstring& path : oneName) DeleteFileW(path.c_str());
  for (const std::wstring& path : manyNames) DeleteFileW(path.c_str());
  Module4::WriteSetting(Setting::ExtractNormal::DeleteArchive, L"0");
  Module4::WriteSetting(Setting::ExtractNormal::FileNameFolder, L"0");
  Module4::WriteSetting(Setting::General::AlwaysPath, work + L"\\out");

  // The same with deletion on: each archive's entry names are learnt from the own-folder scan, and
  // each is deleted after its checks. The archives are written again before each round.
  std::vector<std::string> contents;
  for (const std::wstring& path : paths) contents.push_back(ReadBytes(path));
  Module4::WriteSetting(Setting::ExtractNormal::DeleteArchive, L"1");
  double deleting = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < paths.size(); ++i) {
      WriteBytes(paths[i], contents[i]);
      form.List1.AddItem(paths[i]);
    }
    const double start = Seconds();
    form.Btn_Start_Click();
    deleting = std::min(deleting, Seconds() - start);
  }
  left += form.List1.ListCount();
  int undeleted = 0;
  for (const std::wstring& path : paths) undeleted += GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  Module4::WriteSetting(Setting::ExtractNormal::DeleteArchive, L"0");

  // Archives of 50 files each, pre-scan off, deletion off and on: straight into a folder that is
  // there and holds every file already (each place is read before the extraction and after it), and
  // into an own folder made for each (read after it only).
  Module4::WriteSetting(Setting::General::PreScan, L"1");
  std::vector<std::wstring> fifty;
  std::vector<std::string> fiftyContents;
  for (int i = 0; i < (zip ? 0 : kFiftyArchives); ++i) {
    fifty.push_back(work + L"\\in\\fifty" + std::to_wstring(i) + L".lzh");
    standin::Archive archive;
    for (int j = 0; j < kFiftyEntries; ++j) {
      char name[32];
      snprintf(name, sizeof(name), "p%d/f%d.txt", i, j);
      archive.entries.push_back(standin::File(name, 64));
    }
    fiftyContents.push_back(standin::Serialize(archive));
  }
  double fiftyTime[2][2] = {{1e9, 1e9}, {1e9, 1e9}};  // [own folder][deleting]
  int fiftyKept = 0;
  for (const bool ownFolder : {false, true}) {
    Module4::WriteSetting(Setting::ExtractNormal::FileNameFolder, ownFolder ? L"1" : L"2");
    for (const bool deleting : {false, true}) {
      Module4::WriteSetting(Setting::ExtractNormal::DeleteArchive, deleting ? L"1" : L"0");
      const std::wstring existing = work + L"\\fifty-existing";
      if (!ownFolder && !zip) TimedStart(form, fifty, fiftyContents, existing, true);  // fills it
      for (int round = 0; round < (zip ? 0 : kRounds); ++round) {
        const std::wstring target =
            ownFolder ? work + L"\\fifty-own-" + std::to_wstring(deleting) + L"-" + std::to_wstring(round) : existing;
        fiftyTime[ownFolder][deleting] =
            std::min(fiftyTime[ownFolder][deleting], TimedStart(form, fifty, fiftyContents, target, true));
      }
    }
  }
  for (const std::wstring& path : fifty) fiftyKept += GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  left += form.List1.ListCount();
  Module4::WriteSetting(Setting::ExtractNormal::DeleteArchive, L"0");

  // The batch's own loop alone: entries that no archiver serves, quietly skipped, no pre-scan.
  Module4::WriteSetting(Setting::General::PreScan, L"1");
  Module4::WriteSetting(Setting::General::ErrorSkip, L"1");
  Module4::WriteSetting(Setting::ExtractNormal::FileNameFolder, L"2");
  for (int i = 0; i < archives; ++i) {
    const std::wstring path = work + L"\\in\\b" + std::to_wstring(i) + L".none";
    WriteBytes(path, "x");
    form.List1.AddItem(path);
  }
  double start = Seconds();
  form.Btn_Start_Click();
  const double loop = Seconds() - start;
  form.Unload();
  const double perArchive = batch / archives * 1000, standinPerArchive = standin / archives * 1000;
  const int calls = kCallsPerArchive + (zip ? kZipVersionCalls : 0);
  const double perCall = standinPerArchive / calls;
  const double overhead = perArchive - standinPerArchive;
  wprintf(L"archives: %d %ls, pre-scan on, best of %d; left in the list: %d, prompts: %d\n", archives,
          zip ? L"real ZIP" : L"stand-in text", kRounds, left, prompts.count);
  wprintf(L"batch through Start:      %8.3f ms an archive (%.0f ms in all)\n", perArchive, batch * 1000);
  wprintf(L"stand-in's own calls:     %8.3f ms an archive (%d calls, %.3f ms a call)\n", standinPerArchive, calls,
          perCall);
  wprintf(L"program's own time:       %8.3f ms an archive\n", overhead);
  wprintf(L"overhead in library calls: %.2f (aim: below 1)\n", overhead / perCall);
  const double deletingPerArchive = deleting / archives * 1000;
  wprintf(L"with deletion on:         %8.3f ms an archive, overhead in library calls %.2f; not deleted: %d\n",
          deletingPerArchive, (deletingPerArchive - standinPerArchive) / perCall, undeleted);
  for (const bool deleting : {false, true}) {
    if (zip) break;  // stand-in archives only
    wprintf(L"own folders, deletion %-3ls one name %8.3f ms an archive, %d names %8.3f ms (ratio %.2f, aim: at most 1.5)\n",
            deleting ? L"on:" : L"off:", oneNameTime[deleting] / oneNameArchives * 1000, oneNameArchives,
            manyNamesTime[deleting] / oneNameArchives * 1000, oneNameTime[deleting] / manyNamesTime[deleting]);
  }
  for (const bool ownFolder : {false, true}) {
    if (zip) break;  // stand-in archives only
    const double off = fiftyTime[ownFolder][false] / kFiftyArchives * 1000;
    const double on = fiftyTime[ownFolder][true] / kFiftyArchives * 1000;
    wprintf(
        L"%d files an archive, %-22ls deletion off %8.3f ms, on %8.3f ms an archive (the deletion's checks %.3f ms)\n",
        kFiftyEntries, ownFolder ? L"into a new own folder:" : L"into a folder there:", off, on, on - off);
  }
  wprintf(L"the batch's loop alone:   %8.3f ms an archive (no archiver called)\n", loop / archives * 1000);
  return left == 0 && undeleted == 0 && fiftyKept == 0 && prompts.count == 0 ? 0 : 1;
}
