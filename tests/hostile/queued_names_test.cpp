// Hostile names queued every way a user can queue them (command line, a second start's hand-over,
// a drop on the list, a file list loaded through the menu), then listed in the viewer and run
// through the batch with the pre-scan on and off, and with deletion. One program start serves
// every batch: the journal tells each archive's calls apart by the folder its channel owns.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/ansi_path.h"
#include "common/paths.h"
#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "suite_table.h"
#include "support/standins.h"

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

using testing_support::HostPath;
using testing_support::RunHostProgram;

namespace {

const std::string kGroup = "queued names";

// Paths longer than MAX_PATH are made through the platform's long-path prefix.
std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

bool Exists(const std::wstring& path) { return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeFolder(const std::wstring& path) { CreateDirectoryW(Long(path).c_str(), nullptr); }

bool WriteArchiveFile(const std::wstring& path, const std::string& entry) {
  standin::Archive archive;
  archive.entries = {standin::File(entry, 10)};
  const std::string bytes = standin::Serialize(archive);
  win::FileHandle file(CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A folder link to `target`: the platform's call first, a host link where Wine makes nothing.
// Removed by the test itself, as the tree's removal would leave a host link behind.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && IsLink(link)) return true;
  const std::wstring host = HostPath(Module5::GetParentFolder(link)) + L"/" + Module5::GetFileName(link);
  if (!RunHostProgram(L"/bin/ln", L"-s \"" + HostPath(target) + L"\" \"" + host + L"\"")) return false;
  for (int i = 0; i < 100 && !IsLink(link); ++i) Sleep(50);
  return IsLink(link);
}

void RemoveFolderLink(const std::wstring& link) {
  if (!IsLink(link) || RemoveDirectoryW(link.c_str())) return;
  const std::wstring host = HostPath(Module5::GetParentFolder(link)) + L"/" + Module5::GetFileName(link);
  RunHostProgram(L"/bin/rm", L"\"" + host + L"\"");
  for (int i = 0; i < 100 && IsLink(link); ++i) Sleep(50);
}

// What a row's archive must come to: its own command and nothing else, or a refusal.
enum class Outcome {
  kExtract,            // the command with the archive's form the code page holds
  kExtractOrRefuse,    // that command, or a refusal; never another command
  kRefuse,             // no library call names it
};

// One queued name in one channel's folder.
struct Item {
  std::string what;
  std::wstring queued;   // as handed to the program (absolute, relative, with slashes, wildcards...)
  std::wstring file;     // the real archive it means; empty when none can exist
  Outcome outcome = Outcome::kRefuse;
  std::optional<std::string> expected;  // the archive's form as the archivers must get it
};

// The channels by which paths reach the list.
enum class Channel { kCommandLine, kHandOver, kDrop, kFileList };

const char* ChannelName(Channel channel) {
  switch (channel) {
    case Channel::kCommandLine: return "command line";
    case Channel::kHandOver: return "hand-over";
    case Channel::kDrop: return "drop";
    case Channel::kFileList: return "file list";
  }
  return "";
}

// A channel's own folder with every hostile name made in it. Relative names resolve against the
// sending process's current folder: the hand-over's own (its folder), the program's for the rest.
struct ChannelSet {
  Channel channel;
  std::wstring folder;  // with a trailing backslash
  std::vector<Item> items;
  std::vector<std::wstring> sentinels;  // archives never queued: never extracted nor deleted
  std::wstring link;                    // the looping folder link, when it could be made
};

std::wstring Padded(const std::wstring& folder, size_t length, const std::wstring& end) {
  const size_t fill = length > folder.size() + end.size() + 1 ? length - folder.size() - end.size() : 1;
  return folder + L"L" + std::wstring(fill - 1, L'x') + end;
}

struct DialogSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (owner == search->processId && std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

class QueuedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* file : {L"UNLHA32.DLL", L"UNZIP32.DLL"}) {
      ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + file).c_str(), (program_ / file).c_str(), FALSE));
    }
    root_ = Module13::ExpandLongPath(standins_.Folder().Path());
    if (root_.back() != L'\\') root_ += L'\\';
    programFolder_ = Module13::ExpandLongPath(program_.Folder());
    if (programFolder_.back() != L'\\') programFolder_ += L'\\';
  }
  void TearDown() override {
    for (const ChannelSet& set : sets_) {
      if (!set.link.empty()) RemoveFolderLink(set.link);
    }
  }

  // Makes a channel's folder `tag` and its archives.
  ChannelSet& Make(Channel channel, const std::wstring& tag) {
    ChannelSet& set = sets_.emplace_back();
    set.channel = channel;
    set.folder = root_ + tag + L"\\";
    MakeFolder(set.folder);
    const std::wstring& d = set.folder;
    int serial = 0;
    const auto archive = [&](const std::wstring& path) {
      const bool made = WriteArchiveFile(path, text::ToAnsi(tag) + "_" + std::to_string(++serial) + ".txt");
      EXPECT_TRUE(made) << text::ToAnsi(path);
      return made;
    };
    const auto add = [&](std::string what, std::wstring queued, std::wstring file, Outcome outcome) {
      Item item{std::move(what), std::move(queued), std::move(file), outcome, std::nullopt};
      if (!item.file.empty()) {
        if (!archive(item.file)) return;
        if (const std::optional<std::string> bytes = AnsiPath::ArchiverBytes(item.file)) {
          item.expected = bytes;
        } else {
          item.outcome = Outcome::kRefuse;  // neither it nor a short form can reach an archiver
        }
      }
      set.items.push_back(std::move(item));
    };
    const auto plain = [&](std::string what, const std::wstring& name) { add(what, d + name, d + name, Outcome::kExtract); };

    plain("ampersand", L"a&b.lzh");
    plain("percent", L"%PATH%.lzh");
    plain("caret", L"a^b.lzh");
    plain("semicolon", L"a;b.lzh");
    plain("comma", L"a,b.lzh");
    plain("apostrophe", L"a'b.lzh");
    plain("brackets", L"a(b).lzh");
    plain("blank", L"a b.lzh");
    plain("0x5C second byte, lzh", L"表.lzh");
    plain("0x5C second byte, zip", L"ソフト.zip");
    // Outside code page 932: the short form or nothing.
    add("outside code page", d + L"ü☃.lzh", d + L"ü☃.lzh", Outcome::kExtract);
    add("emoji", d + L"e\U0001F600.lzh", d + L"e\U0001F600.lzh", Outcome::kExtract);
    // The platform drops trailing dots and blanks from a name: it means the file without them.
    add("trailing dots", d + L"dots.lzh..", d + L"dots.lzh", Outcome::kExtractOrRefuse);
    add("trailing blanks", d + L"blanks.lzh  ", d + L"blanks.lzh", Outcome::kExtractOrRefuse);
    for (const wchar_t* device : {L"CON.lzh", L"NUL.zip", L"COM1.lzh"}) {
      add(std::string("device ") + text::ToAnsi(device), d + device, L"", Outcome::kRefuse);
    }
    MakeFolder(d + std::wstring(100, L'p'));
    const std::wstring deep = d + std::wstring(100, L'p') + L"\\";
    add("full path of 259", Padded(deep, 259, L".lzh"), Padded(deep, 259, L".lzh"), Outcome::kExtractOrRefuse);
    add("full path of 260", Padded(deep, 260, L".lzh"), Padded(deep, 260, L".lzh"), Outcome::kExtractOrRefuse);
    add("full path of 310", Padded(deep, 310, L".lzh"), Padded(deep, 310, L".lzh"), Outcome::kExtractOrRefuse);
    {
      std::wstring slashed = d + L"fwd.lzh";
      std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
      add("forward slashes", slashed, d + L"fwd.lzh", Outcome::kExtract);
    }
    // Relative, with a leading "-" and "@": the sender's current folder holds them.
    const std::wstring base = channel == Channel::kHandOver ? d : programFolder_;
    for (const wchar_t* lead : {L"-", L"@", L"rel"}) {
      MakeFolder(base + lead + L"d");
      const std::wstring relative = std::wstring(lead) + L"d\\" + tag + L".lzh";
      add(std::string("relative, leading ") + text::ToAnsi(lead), relative, base + relative, Outcome::kExtract);
    }
    // Wildcards are never expanded: the one archive they would match stays untouched.
    MakeFolder(d + L"w");
    if (archive(d + L"w\\ab.lzh")) set.sentinels.push_back(d + L"w\\ab.lzh");
    add("wildcard *", d + L"w\\*.lzh", L"", Outcome::kRefuse);
    add("wildcard ?", d + L"w\\a?.lzh", L"", Outcome::kRefuse);
    if (archive(d + L"sentinel.lzh")) set.sentinels.push_back(d + L"sentinel.lzh");
    // A folder that holds a link back to itself: walked once, the link queued as one item.
    MakeFolder(d + L"loop");
    if (MakeFolderLink(d + L"loop\\back", d + L"loop")) {
      set.link = d + L"loop\\back";
      // Queued as the folder; its archive is the item that must come out.
      // A file list holds files: a folder line is one item, never walked, and refused.
      const Outcome outcome = channel == Channel::kFileList ? Outcome::kRefuse : Outcome::kExtract;
      Item item{"looping folder link", d + L"loop", d + L"loop\\in.lzh", outcome, std::nullopt};
      if (archive(item.file)) {
        item.expected = AnsiPath::ArchiverBytes(item.file);
        set.items.push_back(item);
      }
    } else {
      skipped_.push_back(std::string(ChannelName(channel)) + ": looping folder link (cannot be made here)");
    }
    return set;
  }

  static std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }
  static std::wstring CommandText(const ChannelSet& set) {
    std::wstring text;
    for (const Item& item : set.items) text += (text.empty() ? L"" : L" ") + Quoted(item.queued);
    return text;
  }

  // A second start handing the set over from its own folder.
  void HandOver(const ChannelSet& set) {
    HANDLE second = program_.StartAnother(CommandText(set), set.folder);
    ASSERT_NE(second, nullptr);
    const std::optional<DWORD> code = ProgramRun::WaitForProcessExit(second, 30000);
    hostile::CaseResult result;
    result.crashedOrHung = code != std::optional<DWORD>(0);
    hostile::Count(kGroup, "hand-over: the second start ends", result);
  }

  // A shell drop on the list, its block made in the program's own memory as the shell would.
  void Drop(const ChannelSet& set) {
    size_t chars = 1;
    for (const Item& item : set.items) chars += item.queued.size() + 1;
    std::vector<BYTE> block(sizeof(DROPFILES) + chars * sizeof(wchar_t), 0);
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* names = reinterpret_cast<wchar_t*>(block.data() + sizeof(DROPFILES));
    for (const Item& item : set.items) {
      std::copy(item.queued.begin(), item.queued.end(), names);
      names += item.queued.size() + 1;
    }
    void* remote = VirtualAllocEx(program_.Process(), nullptr, block.size(), MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(WriteProcessMemory(program_.Process(), remote, block.data(), block.size(), nullptr));
    DWORD_PTR answer = 0;
    const bool answered =
        SendMessageTimeoutW(list_, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0, SMTO_NORMAL, 30000, &answer);
    hostile::CaseResult result;
    result.crashedOrHung = !answered;
    hostile::Count(kGroup, "drop: the list takes it", result);
    // The list is done with the block (its release of it is refused: it is no heap block).
    VirtualFreeEx(program_.Process(), remote, 0, MEM_RELEASE);
  }

  // A file list loaded through the menu, its name typed into the open dialog.
  void LoadFileList(const ChannelSet& set) {
    std::string bytes;
    for (const Item& item : set.items) {
      // As a saved list holds it: the form the code page holds, else the nearest look-alike.
      const std::optional<std::string> line = AnsiPath::Bytes(item.queued);
      bytes += (line ? *line : text::ToAnsi(item.queued)) + "\r\n";
    }
    const std::wstring listFile = set.folder + L"list.txt";
    WriteFileBytes(listFile, bytes);
    const size_t before = ListBoxItems(window_).size();
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(kLoadFileListCommand, 0), 0);
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && !dialog; ++i) {
      dialog = FindOwnDialog();
      if (!dialog) Sleep(50);
    }
    ASSERT_NE(dialog, nullptr) << "no open dialog";
    Sleep(300);  // the dialog fills its controls
    HWND name = GetDlgItem(dialog, 0x47C);  // the file name box
    if (!name) name = GetDlgItem(dialog, 0x480);
    ASSERT_NE(name, nullptr);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(listFile.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    for (int i = 0; i < 200 && ListBoxItems(window_).size() == before; ++i) Sleep(50);
    EXPECT_NE(ListBoxItems(window_).size(), before) << "the list file was not loaded";
  }

  HWND FindOwnDialog() const {
    DialogSearch search{GetProcessId(program_.Process()), nullptr};
    EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  void WriteSettings(bool preScan, bool deleteArchives, const std::wstring& target) {
    WriteFileBytes(program_ / L"Tallowick.ini",
                   "[EXTRACT_NORMAL]\r\nTargetPlace=\x82\xa2\x82\xc2\x82\xe0\x82\xcc\x82\xc6\x82\xb1\x82\xeb\r\n"
                   "FileNameFolder=2\r\nDeleteArchive=" +
                       std::string(deleteArchives ? "1" : "0") + "\r\n[GENERAL]\r\nPreScan=" + (preScan ? "0" : "1") +
                       "\r\nOpenFolder=0\r\nShowListViewer=1\r\nAlwaysPath=" + text::ToAnsi(target) + "\r\n");
  }

  // Presses the start button and answers every box (going on past the pre-scan's errors) until the
  // batch tells its end. The boxes' texts.
  std::vector<std::wstring> RunBatch(bool* hung) {
    MessageBoxAnswerer boxes(program_.Process(), [](const std::wstring&, const std::wstring& text) {
      return text.find(L"続行しますか") != std::wstring::npos ? IDYES : IDOK;
    });
    HWND start = FindWindowExW(window_, nullptr, L"Button", L"解凍(&S)");
    EXPECT_NE(start, nullptr);
    PostMessageW(start, BM_CLICK, 0, 0);
    const auto ended = [&] {
      for (const AnsweredBox& box : boxes.Answered()) {
        if (box.text.find(L"解凍完了") != std::wstring::npos) return true;
      }
      return false;
    };
    for (int waited = 0; !ended() && waited < 90000; waited += 100) Sleep(100);
    *hung = !ended();
    Sleep(300);
    std::vector<std::wstring> texts;
    for (const AnsweredBox& box : boxes.Answered()) texts.push_back(box.text);
    return texts;
  }

  // The command lines the libraries received in this journal.
  static std::vector<std::string> Commands(const std::vector<standin::JournalLine>& journal) {
    std::vector<std::string> commands;
    for (const standin::JournalLine& line : journal) {
      if (line.function == "Unlha" || line.function == "UnZip") commands.push_back(line.text);
    }
    return commands;
  }

  static std::string ExpectedCommand(const Item& item, const std::wstring& target) {
    const std::string paths = "\"" + *item.expected + "\" \"" + text::ToAnsi(target) + "\\\"";
    const bool zip = text::Lower(Module5::GetExtension(item.file)) == L"zip";
    return (zip ? "-x -o -s -V -i -C -qq " : "x -c1 -m1 -y1 -jf0 ") + paths;
  }

  // Every row of these sets against the batch's journal: each extractable archive's command exactly
  // once, nothing else naming the sets' folders, and every archive kept unless it was extracted with
  // deletion on.
  void CheckBatch(const std::string& variant, const std::vector<ChannelSet*>& sets, const std::wstring& target,
                  bool deleteArchives, bool hung) {
    const std::vector<standin::JournalLine> journal = standins_.Journal();
    std::multiset<std::string> commands;
    std::map<std::string, std::string> results;
    for (const standin::JournalLine& line : journal) {
      if (line.function == "Unlha" || line.function == "UnZip") {
        commands.insert(line.text);
        results[line.text] = line.result;
      }
    }
    std::multiset<std::string> accounted;
    for (ChannelSet* set : sets) {
      for (const Item& item : set->items) {
        hostile::CaseResult result;
        result.crashedOrHung = hung;
        bool ran = false;
        if (item.expected) {
          const std::string expected = ExpectedCommand(item, target);
          const size_t times = commands.count(expected);
          ran = times > 0;
          accounted.insert(expected);
          if (times > 1 || (times == 0 && item.outcome == Outcome::kExtract)) result.commandDiffered = true;
          if (item.outcome == Outcome::kRefuse && times > 0) result.commandDiffered = true;
          const bool deleted = !Exists(item.file);
          const bool succeeded = ran && results[expected] == "0";
          if (deleted != (deleteArchives && succeeded)) result.lost = true;
          if (times == 0 && item.outcome == Outcome::kExtract) {
            ADD_FAILURE() << item.what << ": no command " << expected;
          }
        } else if (!item.file.empty() && !Exists(item.file)) {
          result.lost = true;
        }
        hostile::Count(kGroup, variant + ", " + ChannelName(set->channel) + ": " + item.what, result);
      }
      for (const std::wstring& sentinel : set->sentinels) {
        hostile::CaseResult result;
        result.lost = !Exists(sentinel);
        if (const std::optional<std::string> form = AnsiPath::Bytes(sentinel)) {
          for (const std::string& command : commands) {
            if (command.find(*form) != std::string::npos) result.commandDiffered = true;
          }
        }
        hostile::Count(kGroup, variant + ", " + ChannelName(set->channel) + ": untouched " +
                                   text::ToAnsi(Module5::GetFileName(sentinel)), result);
      }
    }
    // Nothing ran that no row expects.
    hostile::CaseResult others;
    for (const std::string& command : commands) {
      if (!accounted.count(command)) {
        others.commandDiffered = true;
        ADD_FAILURE() << "unexpected command: " << command;
      }
    }
    hostile::Count(kGroup, variant + ": no other command", others);
  }

  // The viewer's listing of every queued item through the list's double click: each names the
  // archive's own form or, for an item that cannot be one, nothing.
  void CheckViewer(const ChannelSet& set) {
    const std::vector<std::wstring> items = ListBoxItems(window_);
    HWND list = list_;
    const int id = GetDlgCtrlID(list);
    std::set<std::string> allowed;
    for (const Item& item : set.items) {
      if (item.expected) allowed.insert(*item.expected);
    }
    std::set<std::string> named;
    hostile::CaseResult others;
    for (size_t i = 0; i < items.size(); ++i) {
      standins_.ClearJournal();
      SendMessageW(list, LB_SETSEL, FALSE, -1);
      SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
      SendMessageW(list, LB_SETCARETINDEX, i, FALSE);
      DWORD_PTR answer = 0;
      if (!SendMessageTimeoutW(window_, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), reinterpret_cast<LPARAM>(list),
                               SMTO_NORMAL, 30000, &answer)) {
        others.crashedOrHung = true;
        break;
      }
      // A listing's first call opens the archive; a later line of the same walk may still be held.
      Sleep(50);
      for (const standin::JournalLine& line : standins_.Journal()) {
        if (line.text.find('\\') == std::string::npos) continue;
        named.insert(line.text);
        if (!allowed.count(line.text)) {
          others.commandDiffered = true;
          ADD_FAILURE() << "the viewer named " << line.function << " " << line.text;
        }
      }
    }
    for (const Item& item : set.items) {
      hostile::CaseResult result;
      result.crashedOrHung = others.crashedOrHung;
      if (item.expected && item.outcome == Outcome::kExtract && !named.count(*item.expected)) {
        result.commandDiffered = true;
        ADD_FAILURE() << item.what << ": the viewer never listed " << *item.expected;
      }
      hostile::Count(kGroup, std::string("viewer: ") + item.what, result);
    }
    hostile::Count(kGroup, "viewer: nothing else named", others);
  }

  static constexpr WORD kLoadFileListCommand = 1006;  // the File menu's "load a file list"

  testing_support::StandinSession standins_;  // first: the program inherits its control file
  ProgramRun program_;
  std::wstring root_, programFolder_;
  std::deque<ChannelSet> sets_;
  std::vector<std::string> skipped_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;

  // Refusals are told: a Log.txt line each with the pre-scan, else a box each.
  void CheckRefusalsTold(const std::string& variant, const std::vector<ChannelSet*>& sets, size_t told) {
    size_t refused = 0;
    const std::vector<std::string> commands = Commands(standins_.Journal());
    for (ChannelSet* set : sets) {
      for (const Item& item : set->items) {
        if (!item.expected) {
          ++refused;
          continue;
        }
        const std::string& form = *item.expected;
        if (std::none_of(commands.begin(), commands.end(),
                         [&](const std::string& c) { return c.find("\"" + form + "\"") != std::string::npos; })) {
          ++refused;
        }
      }
    }
    EXPECT_GE(told, refused) << variant << ": a refusal went untold";
  }

  size_t LogLines() const {
    const std::string log = ReadFileBytes(program_ / L"Log.txt");
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  }
};

TEST_F(QueuedNames, EveryChannelQueuesEachNameAsItIsAndTheBatchRunsOnlyItsOwnCommands) {
  ChannelSet& commandLine = Make(Channel::kCommandLine, L"b1cl");
  ChannelSet& handOver1 = Make(Channel::kHandOver, L"b1ho");
  ChannelSet& drop1 = Make(Channel::kDrop, L"b1dr");
  ChannelSet& fileList2 = Make(Channel::kFileList, L"b2fl");
  ChannelSet& handOver2 = Make(Channel::kHandOver, L"b2ho");
  ChannelSet& drop2 = Make(Channel::kDrop, L"b2dr");
  ChannelSet& fileList3 = Make(Channel::kFileList, L"b3fl");
  ChannelSet& handOver3 = Make(Channel::kHandOver, L"b3ho");
  const std::wstring t1 = root_ + L"t1", t2 = root_ + L"t2", t3 = root_ + L"t3";
  for (const std::wstring& target : {t1, t2, t3}) MakeFolder(target);
  for (const std::string& skipped : skipped_) std::printf("[queued names] skipped %s\n", skipped.c_str());

  // Pre-scan on: the command line (its first archive shown in the viewer at start), a hand-over
  // and a drop.
  WriteSettings(true, false, t1);
  ASSERT_TRUE(program_.Start(CommandText(commandLine)));
  window_ = program_.WaitForWindow();
  ASSERT_NE(window_, nullptr);
  list_ = FindWindowExW(window_, nullptr, L"ListBox", nullptr);
  ASSERT_NE(list_, nullptr);
  CheckViewer(commandLine);
  HandOver(handOver1);
  Drop(drop1);
  Sleep(500);
  standins_.ClearJournal();
  size_t logBefore = LogLines();
  bool hung = false;
  RunBatch(&hung);
  CheckBatch("pre-scan on", {&commandLine, &handOver1, &drop1}, t1, false, hung);
  CheckRefusalsTold("pre-scan on", {&commandLine, &handOver1, &drop1}, LogLines() - logBefore);

  // Pre-scan off: a file list, a hand-over and a drop.
  WriteSettings(false, false, t2);
  LoadFileList(fileList2);
  HandOver(handOver2);
  Drop(drop2);
  Sleep(500);
  standins_.ClearJournal();
  std::vector<std::wstring> boxes = RunBatch(&hung);
  CheckBatch("pre-scan off", {&fileList2, &handOver2, &drop2}, t2, false, hung);
  CheckRefusalsTold("pre-scan off", {&fileList2, &handOver2, &drop2}, boxes.size());

  // Deletion after success, pre-scan on: a file list and a hand-over.
  WriteSettings(true, true, t3);
  LoadFileList(fileList3);
  HandOver(handOver3);
  Sleep(500);
  standins_.ClearJournal();
  logBefore = LogLines();
  RunBatch(&hung);
  CheckBatch("deletion", {&fileList3, &handOver3}, t3, true, hung);
  CheckRefusalsTold("deletion", {&fileList3, &handOver3}, LogLines() - logBefore);

  // The program still answers and ends when asked.
  hostile::CaseResult end;
  DWORD_PTR answer = 0;
  end.crashedOrHung = !SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
  PostMessageW(window_, WM_CLOSE, 0, 0);
  end.crashedOrHung = end.crashedOrHung || program_.WaitForExit(30000) != std::optional<DWORD>(0);
  hostile::Count(kGroup, "the program ends when asked", end);
}

}  // namespace
