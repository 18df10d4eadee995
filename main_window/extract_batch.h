// The batch as a plain function over the queued paths, and the pieces the Start command, the
// pre-scan and the batch share: what they show and ask while they run, the batch clock, and how a
// queued path is looked at before anything is run for it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_identity.h"
#include "main_window/command_lines.h"

namespace ExtractBatch {

// What the batch and the pre-scan show and ask while they run. The main window puts it into its
// status bar; tests record it. Every member does nothing by default, except Message, which asks
// through ui::Prompt.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Status(const std::wstring& text);      // status panel 1
  virtual void Repaint();                             // no messages may flow for a while: draw now
  virtual void SizeStatus(const std::wstring& text);  // status panel 3 (pre-scan)
  // Pre-scan: the entry at `position` among those still queued leaves the list.
  virtual void Removed(size_t position);
  virtual void ClockStarted();  // batch: the first archive is about to begin
  // A box titled with the program's name; the button chosen.
  virtual int Message(const std::wstring& text, UINT style);
  // Batch: asked before each archive; true ends the batch there.
  virtual bool StopRequested();
};

// The batch settings, read once per batch for a start mode ("NORMAL", "DDMODE", other).
struct Settings {
  int folderMode = 2;  // 0 automatic, 1 a folder named after each archive, 2 none
  bool deleteAfterSuccess = false;
  BatchCommandLines::StepOptions step;  // flat, overwrite confirmation, ZIP route, error skip
};
Settings ReadSettings(const std::wstring& modeType);

struct Result {
  bool emptyList = false;  // nothing queued: told, and the clock never started
  size_t taken = 0;        // entries begun, from the first; a stop leaves the rest queued
  int32_t successes = 0;
  std::vector<std::wstring> failed;     // begun and not extracted: missing, refused or failed
  std::vector<std::wstring> undeleted;  // extracted, but not deleted as asked: it failed, or was held back
  // For the error log, in list order: every archive not extracted with its cause, every one kept
  // although deletion was asked with its reason, and those a stop left unbegun.
  std::vector<std::wstring> logLines;
  std::wstring endText;  // status panel 1 at the end (empty for an empty list)
};

// The end of a batch: how many archives were extracted ("N個のファイルを解凍完了！"), then, when there
// were any, how many were not and how many were kept although deletion was asked.
std::wstring EndText(int32_t extracted, size_t notExtracted, size_t kept);

// A file as the batch saw it at its path: its index on the volume, size, last write and change
// time. The path stays the same, so its volume does.
using FileState = FileIdentity::State;
// The file at `path` itself (never what a link there points to); nothing when it cannot be read.
std::optional<FileState> StateOf(const std::wstring& path);
// Whether the file read `now` is the one recorded `before`, every part of its state alike: the batch
// deletes an archive only then. A state not read is never unchanged.
bool Unchanged(const std::optional<FileState>& before, const std::optional<FileState>& now);

class RunFolders;

// Extracts `entries` in turn, as `settings` ask; `owner` is the archivers' owner window. With a
// fixed target every archive goes to `targetFolder`, otherwise to its own folder. `folders` holds
// what the run this batch belongs to has used so far.
Result Run(const std::vector<std::wstring>& entries, const Settings& settings, bool fixedTarget,
           const std::wstring& targetFolder, Sink& sink, HWND owner, RunFolders& folders);

// The items an archive's entry names make straight inside the folder it is extracted into, as the
// platform names them: the first segment of each name by either separator, "." and empty segments
// dropped, trimmed of the dots and blanks the platform drops; files and folders alike, each once
// whatever its case. A segment that names a device or the parent makes no item.
std::vector<std::wstring> TopItems(const std::vector<std::wstring>& entryNames);

// What one run (a Start, with every round of an easy extraction) holds as its own: every archive
// queued in it, with its state when the run first saw it, and every folder or top item an archive
// of it was extracted into or wrote, with that archive. An item is known by its identity, its index
// on its volume, kept when it is recorded. An own folder gets the first of "name", "name (2)",
// "name (3)", ... that is free: not there, or the plain name there before the run, not used yet and
// fit for the archive. An archive extracted straight into the target whose top item is one of the
// run's gets an own folder.
class RunFolders {
 public:
  struct Choice {
    std::wstring folder;   // where the archive goes; empty when refused
    std::wstring refusal;  // the message when refused
    bool made = false;     // made for this archive
    int number = 0;        // the number in its name; 0 for the plain name
  };
  RunFolders();
  ~RunFolders();
  RunFolders(const RunFolders&) = delete;
  RunFolders& operator=(const RunFolders&) = delete;

  // The run sees an archive queued at `path`: its state now is the one its deletion compares with,
  // and the file is the run's until it is deleted. Seen again, it keeps what was first seen. A folder
  // is walked: every file below it is queued.
  void Queue(const std::wstring& path);
  // The state of the archive at `path` when the run first saw it (queued now when it was not).
  std::optional<FileState> FirstSeen(const std::wstring& path);
  // The archive at `path` has its turn: it no longer waits for one.
  void Take(const std::wstring& path);
  // Whether an archive queued in the run still waits for its turn.
  bool AnyWaiting() const;
  // Whether the file found at `place` (`index` its index) is an archive queued in the run and not
  // deleted; with `waitingOnly`, one whose turn has not come.
  bool QueuedAt(const std::wstring& place, long long index, bool waitingOnly) const;
  // The archive at `path` was deleted: its file, under any name the run queued it by, is no longer the
  // run's, and a file found at one of those paths later is a new archive.
  void Deleted(const std::wstring& path);
  // Whether the run deleted the archive it had queued at `path`, and nothing has been seen there since.
  bool WasDeleted(const std::wstring& path) const;

  // The own folder of `archive` (whose state is `archiveState`) inside `target` (absolute), made when
  // it is not there. An own folder this run used for the same archive file is used again. A folder
  // there already is taken only when `unfit` (when given) says nothing against it. A file name
  // without an extension to cut gives none: `target` itself. A name that would not make a folder
  // directly inside `target` (empty, only dots and blanks) is refused.
  Choice Prepare(const std::wstring& archive, const std::optional<FileState>& archiveState, const std::wstring& target,
                 const std::function<bool(const std::wstring&)>& unfit = {});
  // The archive given `choice` was not extracted: a folder made for it goes again while it is empty.
  void Abandon(const Choice& choice);

  // Whether `item`, there now, is an archive queued in this run, or was used in it for another
  // archive than the one of `archiveState`.
  bool UsedForAnother(const std::wstring& item, const std::optional<FileState>& archiveState) const;
  // The archive of `archiveState` was extracted into `item`, or wrote it (when it is there).
  void Record(const std::wstring& item, const std::optional<FileState>& archiveState);

 private:
  struct Index;
  std::unique_ptr<Index> index_;
};

// Whether a target folder is too long for the archivers' path buffers, in its own form and in its
// short form (a folder not there yet has none).
bool TargetTooLong(const std::wstring& folder);

// The local date and time now, as the batch clock keeps it (StartTime).
std::chrono::system_clock::time_point Now();

// Elapsed time as "hh:nn:ss"; the hours wrap at 24.
std::wstring ElapsedText(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point now);

// The absolute form of a path; a bare drive ("C:") is its root ("C:\"), not the drive's current
// folder. Paths handed to an archiver are made absolute, so none begins with "-".
std::wstring AbsolutePath(const std::wstring& path);

// Whether a path holds a double quote or a control character, either of which would change the
// command line an archiver receives.
bool HasUnsafeCharacters(const std::wstring& path);

}  // namespace ExtractBatch
