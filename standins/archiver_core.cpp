/*
 * Carries out an archiver library's calls on archives read by LoadArchive. A command line is
 * split, read through the grammar that belongs to the library's ident, and turned into one
 * extract, delete or add on an in-memory Archive, which delete and add save back. Listing takes
 * another way: OpenArchive puts the loaded archive into a table under a number that serves as its
 * handle, FindFirst starts a walk over it, FindNext and GetEntrySize depend on that walk, and
 * CloseArchive drops it. One mutex guards the table, and the outcome of each call goes to the
 * journal.
 */
#include "standins/archiver_core.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standins/real_archives.h"
#include "standins/support.h"

namespace standin {
namespace {

// How one library reads its command line. Bare words are recognised only before the first
// positional argument (archive, folder, names); words that begin with "-" anywhere.
enum class Word { Extract, ExtractFlat, ExtractKeep, Delete, Add, Flat, Keep, Overwrite, Confirm, Recurse, Ignored };

// Keys in the map match a whole token, case included. The two prefixes match the start of a token
// and take the rest as its value; an empty prefix means the library has no such switch, and
// Interpret must test for that because every token starts with an empty text.
struct Grammar {
  std::map<std::string, Word> words;
  std::string targetPrefix;  // a switch that carries the target folder ("-o", "-b")
  std::string basePrefix;    // a switch that carries the folder inside the archive for adding ("-jb")
  bool extractWithoutVerb = false;
  bool flatByDefault = false;
  bool overwriteByDefault = false;
};

using Words = std::map<std::string, Word>;

Grammar Make(Words words, std::string targetPrefix = "", std::string basePrefix = "") {
  Grammar grammar;
  grammar.words = std::move(words);
  grammar.targetPrefix = std::move(targetPrefix);
  grammar.basePrefix = std::move(basePrefix);
  return grammar;
}

// A library whose command line may hold no verb at all: then it extracts, flat.
Grammar WithoutVerb(Grammar grammar) {
  grammar.extractWithoutVerb = true;
  // Only a fallback: UNIMP32 also knows verbs, and its "x" sets verbFlat to false, which Interpret
  // prefers to this.
  grammar.flatByDefault = true;
  return grammar;
}

// A library with no overwrite switch overwrites.
Grammar Overwriting(Grammar grammar) {
  // A Confirm word would still win over this in Interpret; TAR32 and UNBEL32, which are built with
  // it, have none.
  grammar.overwriteByDefault = true;
  return grammar;
}

// Finds the grammar by exact ident. An unknown ident gets an empty grammar, with which no action
// can be set, so RunCommand answers kErrorCommand.
const Grammar& GrammarOf(const std::string& ident) {
  using W = Word;
  // Built once, at the first call. The dash is part of the key, so "x" and "-x" are different
  // words: UNLHA32 extracts on "x" but drops "-x" as unknown.
  static const std::map<std::string, Grammar> grammars = {
      {"UNLHA32", Make({{"e", W::ExtractFlat},
                        {"x", W::ExtractKeep},
                        {"d", W::Delete},
                        {"a", W::Add},
                        {"-c1", W::Overwrite},
                        {"-y", W::Overwrite},
                        {"-y1", W::Overwrite},
                        {"-c0", W::Confirm}},
                       "", "-jb")},
      {"UNZIP32", Make({{"-x", W::Extract}, {"-j", W::Flat}, {"-o", W::Overwrite}})},
      {"ZIP32J", Make({{"-d", W::Delete}, {"-u", W::Add}, {"-r", W::Recurse}})},
      {"CAB32", Make({{"-x", W::Extract}, {"-j", W::Flat}, {"-o", W::Overwrite}})},
      {"UNGCA32",
       Make({{"e", W::Extract}, {"-xx0", W::Flat}, {"-xx1", W::Keep}, {"-yx0", W::Overwrite}, {"-yx1", W::Confirm}})},
      {"UNRAR32", Make({{"-e", W::ExtractFlat}, {"-x", W::ExtractKeep}, {"-y", W::Overwrite}, {"-o", W::Overwrite}})},
      {"7-ZIP32", Make({{"e", W::ExtractFlat},
                        {"x", W::ExtractKeep},
                        {"d", W::Delete},
                        {"a", W::Add},
                        {"-y", W::Overwrite},
                        {"-r", W::Recurse}})},
      {"YZ1",
       Make({{"x", W::Extract}, {"-x0", W::Flat}, {"-x1", W::Keep}, {"-y1", W::Overwrite}, {"-y2", W::Confirm}})},
      {"UNARJ32J", Make({{"e", W::ExtractFlat}, {"x", W::ExtractKeep}, {"-y-", W::Overwrite}})},
      {"TAR32",
       Overwriting(Make({{"-x", W::Extract}, {"--use-directory=0", W::Flat}, {"--use-directory=1", W::Keep}}))},
      {"BGA32", Make({{"x", W::Extract},
                      {"-j", W::Flat},
                      {"-o", W::Overwrite},
                      {"d", W::Delete},
                      {"a", W::Add},
                      {"-r", W::Recurse}})},
      {"UNBEL32", Overwriting(WithoutVerb(Make({})))},
      {"UNIMP32", WithoutVerb(Make({{"e", W::ExtractFlat},
                                    {"x", W::ExtractKeep},
                                    {"-c0", W::Overwrite},
                                    {"-y", W::Overwrite},
                                    {"-c2", W::Confirm}},
                                   "-o"))},
      {"KTY32", Make({{"e", W::ExtractFlat},
                      {"x", W::ExtractKeep},
                      {"c3", W::Overwrite},
                      {"c0", W::Confirm},
                      {"q", W::Confirm},
                      {"r", W::Ignored}})},
      {"UNACE32", Make({{"e", W::ExtractFlat},
                        {"x", W::ExtractKeep},
                        {"-y1", W::Overwrite},
                        {"-o", W::Overwrite},
                        {"-y0", W::Confirm}})},
      {"PAQAR32", Make({{"e", W::ExtractFlat}, {"x", W::ExtractKeep}, {"-q2", W::Overwrite}}, "-b")},
      {"UNHKI32", Make({{"e", W::ExtractFlat},
                        {"x", W::ExtractKeep},
                        {"d", W::Delete},
                        {"-ga0", W::Overwrite},
                        {"-ga1", W::Confirm}})},
  };
  static const Grammar none;
  const auto found = grammars.find(ident);
  return found == grammars.end() ? none : found->second;
}

enum class Action { None, Extract, Delete, Add };

// positional[0] is the archive. target is set only by the prefix switch; a folder given as a plain
// argument stays in positional, where RunCommand looks for it.
struct ParsedCommand {
  Action action = Action::None;
  bool flat = false;
  bool overwrite = false;
  bool recurse = false;
  std::optional<std::string> target;
  std::string storedPrefix;
  std::vector<std::string> positional;
};

// Reads the tokens from left to right, a later verb replacing an earlier one. Flat and overwrite
// are settled after the loop, when all words are known, so that a switch may stand before or after
// the verb.
ParsedCommand Interpret(const Grammar& grammar, const std::vector<std::string>& tokens) {
  ParsedCommand command;
  // Unset differs from false here: it lets the next source in line decide.
  std::optional<bool> verbFlat, switchFlat;
  bool overwrite = false, confirm = false;
  if (grammar.extractWithoutVerb) command.action = Action::Extract;
  for (const std::string& token : tokens) {
    const bool dash = !token.empty() && token[0] == '-';
    if (!dash && !command.positional.empty()) {
      command.positional.push_back(token);
      continue;
    }
    const auto word = grammar.words.find(token);
    if (word != grammar.words.end()) {
      switch (word->second) {
        case Word::Extract: command.action = Action::Extract; break;
        case Word::ExtractFlat:
          command.action = Action::Extract;
          verbFlat = true;
          break;
        case Word::ExtractKeep:
          command.action = Action::Extract;
          verbFlat = false;
          break;
        case Word::Delete: command.action = Action::Delete; break;
        case Word::Add: command.action = Action::Add; break;
        case Word::Flat: switchFlat = true; break;
        case Word::Keep: switchFlat = false; break;
        case Word::Overwrite: overwrite = true; break;
        case Word::Confirm: confirm = true; break;
        case Word::Recurse: command.recurse = true; break;
        case Word::Ignored: break;
      }
    } else if (dash && !grammar.targetPrefix.empty() && token.starts_with(grammar.targetPrefix)) {
      // The value follows the prefix without a space: for UNIMP32, "-oC:\out\" gives "C:\out\". A
      // bare "-o" gives an empty target that still counts as set. Whole words are looked up first,
      // so a switch listed in the map is not taken for a prefix.
      command.target = token.substr(grammar.targetPrefix.size());
    } else if (dash && !grammar.basePrefix.empty() && token.starts_with(grammar.basePrefix)) {
      command.storedPrefix = token.substr(grammar.basePrefix.size());
    } else if (!dash) {
      // A dash word that fits no branch is dropped without an error.
      command.positional.push_back(token);
    }
  }
  // The switch outranks the verb, and the verb the grammar's default. For YZ1, "x -x0" leaves
  // verbFlat unset and sets switchFlat to true, so the result is flat.
  command.flat = switchFlat.value_or(verbFlat.value_or(grammar.flatByDefault));
  // Confirm wins whatever the order: for UNLHA32, both "-c0 -y" and "-y -c0" give false.
  command.overwrite = confirm ? false : overwrite || grammar.overwriteByDefault;
  return command;
}

// Converts the items from index `from` on; when there are none left, the result is empty.
std::vector<std::wstring> WideAll(const std::vector<std::string>& items, size_t from) {
  std::vector<std::wstring> wide;
  for (size_t i = from; i < items.size(); ++i) wide.push_back(Wide(items[i]));
  return wide;
}

// Runs one command from text to result. A line without an action or without an archive name is
// refused before any file is touched.
int RunCommand(const LibraryId& library, const std::string& line) {
  const ParsedCommand command = Interpret(GrammarOf(library.ident), SplitCommandLine(line));
  if (command.action == Action::None || command.positional.empty()) return kErrorCommand;
  const std::wstring archivePath = Wide(command.positional[0]);
  Archive archive;
  const LoadResult loaded = LoadArchive(archivePath, archive);
  // Only Add may go on when the archive is missing, since saving can create it. A load that failed
  // in another way stops Add too.
  if (loaded != LoadResult::Ok && !(loaded == LoadResult::Missing && command.action == Action::Add))
    return kErrorArchive;
  // A result set in the archive stands in place of the whole action: nothing is extracted,
  // deleted, added or saved.
  if (archive.result) return *archive.result;

  switch (command.action) {
    case Action::Extract: {
      ExtractRequest request;
      // Index of the first pattern: 1 skips the archive, 2 skips the target folder as well.
      size_t names = 1;
      // With a target switch, positional[1] is a pattern even if it ends with a separator.
      if (command.target) {
        request.target = Wide(*command.target);
      } else if (command.positional.size() >= 2 && EndsWithSeparator(command.positional[1])) {
        request.target = Wide(command.positional[1]);
        names = 2;
      } else {
        // Extraction needs a target from one of the two sources; there is no falling back to the
        // current folder.
        return kErrorCommand;
      }
      request.patterns = WideAll(command.positional, names);
      request.flat = command.flat;
      request.overwrite = command.overwrite;
      return ExtractEntries(archive, request).result;
    }
    case Action::Delete: {
      const int result = DeleteEntries(archive, WideAll(command.positional, 1));
      // Saves only after a delete that returned 0, so after any other result the file stays as it
      // was.
      return result == 0 && !SaveArchive(archivePath, archive) ? kErrorWrite : result;
    }
    case Action::Add: {
      AddRequest request;
      size_t items = 1;
      // The base folder is optional here, unlike the target in Extract: without a trailing
      // separator, positional[1] is already the first item to add.
      if (command.positional.size() >= 2 && EndsWithSeparator(command.positional[1])) {
        request.base = Wide(command.positional[1]);
        items = 2;
      }
      request.items = WideAll(command.positional, items);
      request.recurse = command.recurse;
      std::wstring prefix = Wide(command.storedPrefix);
      std::replace(prefix.begin(), prefix.end(), L'\\', L'/');
      // "docs\sub" ends up as "docs/sub/", while an empty prefix stays empty instead of becoming
      // "/".
      if (!prefix.empty() && prefix.back() != L'/') prefix += L'/';
      request.storedPrefix = Ansi(prefix);
      const int result = AddFiles(archive, request);
      // Saves whatever AddFiles returned, and a failed save hides that result.
      return !SaveArchive(archivePath, archive) ? kErrorWrite : result;
    }
    // Already turned away at the top.
    case Action::None: break;
  }
  return kErrorCommand;
}

// Open archives: a snapshot of the entries and the state of the walk over them.
struct Walk {
  Archive archive;
  std::wstring pattern;
  // Index of the first entry not yet looked at; it outlives each find call, which is how FindNext
  // resumes.
  size_t next = 0;
  int calls = 0;     // find calls since FindFirst, FindFirst included
  int reported = 0;  // entries reported since FindFirst
  int last = -1;     // index of the entry last reported
};

// Guards walks and nextHandle. The find calls change a Walk in place, so they hold it until their
// step is done; otherwise CloseArchive could erase the Walk under them.
std::mutex walksLock;
std::map<UINT_PTR, Walk> walks;
// Starts at 1 because OpenArchive returns 0 for failure. Numbers are not handed out again after a
// close.
UINT_PTR nextHandle = 1;

std::string Number(long long value) { return std::to_string(value); }
std::string WindowText(HWND window) { return Number(static_cast<long long>(reinterpret_cast<UINT_PTR>(window))); }

void Fill(const Entry& entry, INDIVIDUALINFO& info) {
  // The zeros also end the shorter texts copied in below, since memcpy adds no terminator.
  std::memset(&info, 0, sizeof(info));
  info.dwOriginalSize = entry.size;
  info.dwCompressedSize = entry.packed;
  info.wRatio = entry.ratio;
  info.wDate = entry.date;
  info.wTime = entry.time;
  std::memcpy(info.szFileName, entry.path.data(), std::min(entry.path.size(), sizeof(info.szFileName)));
  // Here and for szMode the last byte is left out of the copy, so its zero always ends the text.
  std::memcpy(info.szAttribute, entry.attribute.data(), std::min(entry.attribute.size(), sizeof(info.szAttribute) - 1));
  std::memcpy(info.szMode, entry.method.data(), std::min(entry.method.size(), sizeof(info.szMode) - 1));
}

// One find call: the next entry matching the walk's pattern.
int Step(const LibraryId& library, Walk& walk, INDIVIDUALINFO* info) {
  // Counted before the search, so FindFirst is call 1 and the first FindNext call 2, the numbers
  // findResults is keyed by.
  ++walk.calls;
  int result = -1;
  // Forgets the previous entry first, so that after the end of the walk GetEntrySize answers -1
  // and not an old size.
  walk.last = -1;
  for (; walk.next < walk.archive.entries.size(); ++walk.next) {
    const Entry& entry = walk.archive.entries[walk.next];
    if (MatchesAny(entry.path, {walk.pattern})) {
      Fill(entry, *info);
      // Steps past the match here, because the break skips the loop's own increment and the next
      // call would report the same entry again.
      walk.last = static_cast<int>(walk.next++);
      ++walk.reported;
      // The BEL library reports its one entry together with the end of the walk.
      result = std::strcmp(library.ident, "UNBEL32") == 0 ? -1 : 0;
      break;
    }
  }
  // A forced answer replaces only the returned number: the record, `last` and `reported` are
  // already as the search left them.
  const auto forced = walk.archive.findResults.find(walk.calls);
  return forced == walk.archive.findResults.end() ? result : forced->second;
}

}  // namespace

// Exceptions end here as kErrorCommand, so none crosses into the caller of the library. A null
// command line gives the same code.
int Command(const LibraryId& library, HWND window, const char* commandLine, char* output, DWORD outputSize) {
  int result = kErrorCommand;
  try {
    if (commandLine) result = RunCommand(library, commandLine);
  } catch (...) {
    result = kErrorCommand;
  }
  if (output && outputSize > 0) {
    const std::string message = result == 0 ? "OK" : "stand-in error " + Number(result);
    // Leaves room for the terminator: with an outputSize of 2, "OK" is cut to "O".
    const size_t length = std::min<size_t>(message.size(), outputSize - 1);
    std::memcpy(output, message.data(), length);
    output[length] = '\0';
  }
  Journal({library.file, library.prefix, WindowText(window), "", JournalText(commandLine), Number(result)});
  return result;
}

// Answers 1 for a good archive and 0 otherwise. An archive with a reader is judged by IsIntact;
// one without gives its own check value, or 1 if it has none. A null path, a failed load, a
// refusal by Accepts or an exception gives 0.
int CheckArchive(const LibraryId& library, const char* path, int mode) {
  int result = 0;
  try {
    Archive archive;
    if (path && LoadArchive(Wide(path), archive) == LoadResult::Ok && Accepts(archive, Wide(path), library.ident))
      result = archive.reader ? (IsIntact(archive) ? 1 : 0) : archive.check.value_or(1);
  } catch (...) {
    result = 0;
  }
  Journal({library.file, std::string(library.prefix) + "CheckArchive", "", Number(mode), JournalText(path),
           Number(result)});
  return result;
}

// A count set in the archive goes before the number of entries. Failure is -1, which keeps it
// apart from the 0 of an empty archive.
int GetFileCount(const LibraryId& library, const char* path) {
  int result = -1;
  try {
    Archive archive;
    if (path && LoadArchive(Wide(path), archive) == LoadResult::Ok)
      result = archive.count.value_or(static_cast<int>(archive.entries.size()));
  } catch (...) {
    result = -1;
  }
  Journal({library.file, std::string(library.prefix) + "GetFileCount", "", "", JournalText(path), Number(result)});
  return result;
}

WORD GetVersion(const LibraryId& library, bool sub) {
  WORD result = 0;
  try {
    const std::wstring section = Wide(library.ident);
    // The cast keeps the low 16 bits: 65637 would come back as 101.
    result = static_cast<WORD>(ControlInt(section.c_str(), sub ? L"subversion" : L"version", sub ? 0 : 100));
  } catch (...) {
    result = 0;
  }
  Journal(
      {library.file, std::string(library.prefix) + (sub ? "GetSubVersion" : "GetVersion"), "", "", "", Number(result)});
  return result;
}

// The returned handle is a key into walks, not a system handle, so only CloseArchive can release
// it.
HANDLE OpenArchive(const LibraryId& library, HWND window, const char* path, DWORD mode) {
  UINT_PTR handle = 0;
  try {
    Archive archive;
    if (path && LoadArchive(Wide(path), archive) == LoadResult::Ok && !archive.openFails) {
      // Taken after loading, so that reading a file does not hold up calls on other archives.
      std::lock_guard lock(walksLock);
      handle = nextHandle++;
      walks[handle].archive = std::move(archive);
    }
  } catch (...) {
    // The number may already be assigned when storing the walk throws; the caller must not get it
    // then.
    handle = 0;
  }
  Journal({library.file, std::string(library.prefix) + "OpenArchive", WindowText(window), Number(mode),
           JournalText(path), Number(static_cast<long long>(handle))});
  return reinterpret_cast<HANDLE>(handle);
}

int FindFirst(const LibraryId& library, HANDLE archive, const char* wildName, INDIVIDUALINFO* info) {
  int result = kErrorHandle;
  try {
    std::lock_guard lock(walksLock);
    const auto walk = walks.find(reinterpret_cast<UINT_PTR>(archive));
    if (walk != walks.end() && info) {
      // A null name is searched as "*".
      walk->second.pattern = Wide(wildName ? wildName : "*");
      // Starting over on the same handle is allowed: position and both counters go back, so forced
      // results are counted afresh.
      walk->second.next = 0;
      walk->second.calls = 0;
      walk->second.reported = 0;
      result = Step(library, walk->second, info);
    }
  } catch (...) {
    result = kErrorHandle;
  }
  Journal({library.file, std::string(library.prefix) + "FindFirst", "", "", JournalText(wildName), Number(result)});
  return result;
}

int FindNext(const LibraryId& library, HANDLE archive, INDIVIDUALINFO* info) {
  int result = kErrorHandle;
  try {
    std::lock_guard lock(walksLock);
    const auto walk = walks.find(reinterpret_cast<UINT_PTR>(archive));
    // calls is 0 until FindFirst has run, so a FindNext before it gets kErrorHandle.
    if (walk != walks.end() && info && walk->second.calls > 0) result = Step(library, walk->second, info);
  } catch (...) {
    result = kErrorHandle;
  }
  JournalLater({library.file, std::string(library.prefix) + "FindNext", "", "", "", Number(result)});
  return result;
}

int CloseArchive(const LibraryId& library, HANDLE archive) {
  int result = kErrorHandle;
  {
    std::lock_guard lock(walksLock);
    // erase reports how many walks it removed, so closing a handle twice, or an unknown one, gives
    // kErrorHandle.
    if (walks.erase(reinterpret_cast<UINT_PTR>(archive)) == 1) result = 0;
  }
  Journal({library.file, std::string(library.prefix) + "CloseArchive", "", "", "", Number(result)});
  return result;
}

// `function` serves only as the name in the journal, since libraries export this call under
// different names.
int GetEntrySize(const LibraryId& library, HANDLE archive, const char* function) {
  int result = -1;
  {
    std::lock_guard lock(walksLock);
    const auto found = walks.find(reinterpret_cast<UINT_PTR>(archive));
    if (found != walks.end() && found->second.last >= 0) {
      const Walk& walk = found->second;
      // Keyed by how many entries were reported, not by their index: if the pattern matches
      // entries 0 and 3, the size of entry 3 is looked up under 2.
      const auto forced = walk.archive.sizeResults.find(walk.reported);
      result = forced != walk.archive.sizeResults.end() ? forced->second
                                                        : static_cast<int>(walk.archive.entries[walk.last].size);
    }
  }
  Journal({library.file, std::string(library.prefix) + function, "", "", "", Number(result)});
  return result;
}

}  // namespace standin
