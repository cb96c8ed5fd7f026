#include "app/frame.h"

#include <cerrno>
#include <cstring>

#include "chart/chart.h"
#include "evaluation/report.h"
#include "export/export.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/text_writer.h"
#include "ticklog/tick_record.h"

namespace {

// The files the program keeps in its folder. A folder that holds none of
// them is left as it is found by a command that finds nothing. (Set up
// before main, at namespace scope: a function's static would need the
// runtime's guard, and the program links no C++ runtime.)
const char* const kProgramFiles[] = {kTickLogName, kReportName, kSheetName, printerName(),
                                     kChartName,   kExportName, kJournalName, kLockName};
constexpr size_t kProgramFileCount = sizeof kProgramFiles / sizeof kProgramFiles[0];

bool holdsProgramFiles() {
  for (const char* name : kProgramFiles) {
    if (nameExists(name)) return true;
  }
  return false;
}

// A writer's lock is taken or the command refused, at the menu in its form.
[[noreturn]] void refuse(int error) {
  const FileFailure failure{FileStep::opening, error};
  if (atMenu()) failOn(failure, kLockName);
  failLocking(reasonOf(failure), 1);
}

// The only files a journal may name: those the program appends to as a
// whole (an import's records, a series).
const char* const kJournaled[] = {kTickLogName, kSheetName};
constexpr size_t kJournaledCount = sizeof kJournaled / sizeof kJournaled[0];

// Why a journal was removed without cutting anything, as said beside the
// menu (the menu's screen is its own: nothing is said there).
void sayWhyRemoved(const JournalFinding& found) {
  char text[192];
  TextWriter line = writerOver(text);
  put(line, "zephalon: ");
  put(line, kJournalName);
  switch (found.verdict) {
    case JournalVerdict::notWhole: put(line, " is not whole"); break;
    case JournalVerdict::otherFormat: put(line, " is of a format this zephalon does not write"); break;
    case JournalVerdict::notOurs:
      put(line, " is for ");
      put(line, found.name);
      put(line, ", which no journal may name");
      break;
    case JournalVerdict::changed:
      put(line, " is for a ");
      put(line, found.name);
      put(line, " that has changed since");
      break;
    case JournalVerdict::notAFile: put(line, " is not a regular file"); break;
    default: return;  // rolled back, or none
  }
  put(line, ": removed, nothing cut\n");
  if (!atMenu()) errorWrite(textOf(line));
}

// Under the exclusive lock: what a run cut off left is cut back.
void rollBack() {
  const JournalRepair repair = rollBackJournal(kJournaled, kJournaledCount);
  if (!repair.ok) failOn(repair.failure, repair.name);
  sayWhyRemoved(repair.found);
}

void lockExclusive() {
  if (const int error = lockFolder(FolderLock::exclusive); error != 0) refuse(error);
  rollBack();
}

// Why a reader may read without the lock: the folder or its medium is
// read-only, or ZEPHALON.LCK is no file that can be locked (or another
// program holds it).
bool readsWithout(int error) {
  return error == EROFS || error == EACCES || error == EPERM || error == EISDIR || error == kNotRegularFile ||
         error == kUsedByAnotherProgram || error == ENOLCK;
}

// A reader without the lock, or with the shared lock alone where a journal
// wants the exclusive one for its rollback: it reads the log as the
// rollback would leave it, and says so, and why.
void readWithout(int error, bool locked) {
  const FileFailure failure{FileStep::opening, error};
  if (!locked && !readsWithout(error)) failLocking(reasonOf(failure), 2);
  const JournalFinding journal = judgeJournal(kJournaled, kJournaledCount);
  const bool limited = journal.verdict == JournalVerdict::rollBack && std::strcmp(journal.name, kTickLogName) == 0;
  if (locked && !limited) return;  // the journal is for a file readers do not read
  if (limited) limitReading(kTickLogName, journal.length);
  char text[256];
  TextWriter note = writerOver(text);
  put(note, "zephalon: cannot lock ");
  put(note, kLockName);
  put(note, ": ");
  put(note, reasonOf(failure));
  put(note, locked ? "; reading " : "; reading without it");
  if (limited) {
    put(note, locked ? "" : ", ");
    put(note, kTickLogName);
    put(note, " only as far as ");
    put(note, kJournalName);
    put(note, " keeps it");
  }
  put(note, "\n");
  errorWrite(textOf(note));
}

// A reader's lock: shared, after a journal found is rolled back under the
// exclusive one. The shared lock is taken again after each rollback, so
// that a journal another run left meanwhile is found too.
void lockShared() {
  for (;;) {
    if (const int error = lockFolder(FolderLock::shared); error != 0) {
      readWithout(error, false);
      return;
    }
    if (!nameExists(kJournalName)) return;
    unlockFolder();
    if (const int error = lockFolder(FolderLock::exclusive); error != 0) {
      readWithout(error, lockFolder(FolderLock::shared) == 0);
      return;
    }
    rollBack();
    unlockFolder();
  }
}

// The lock of a frame whose folder holds none of the program's files,
// taken once the body opens one of them.
FolderNeed deferredNeed = FolderNeed::none;
void takeDeferred() {
  if (deferredNeed == FolderNeed::shared) {
    lockShared();
  } else {
    lockExclusive();
  }
}

}  // namespace

int runInFrame(const CommandRow& row, const CommandWords& words) {
  const FolderNeed need = row.folder;
  if (need == FolderNeed::shared || need == FolderNeed::exclusive) {
    if (holdsProgramFiles()) {
      if (need == FolderNeed::shared) {
        lockShared();
      } else {
        lockExclusive();
      }
    } else {
      deferredNeed = need;
      deferFolderLock(kProgramFiles, kProgramFileCount, takeDeferred);
    }
  }
  const int status = row.run(words);
  unlockFolder();
  return status;
}

void rollBackAtStart() {
  if (!nameExists(kJournalName)) return;
  lockExclusive();
  unlockFolder();
}

void lockFolderForRecord(bool locked) {
  if (!locked) {
    unlockFolder();
  } else if (holdsProgramFiles()) {
    lockExclusive();
  } else {
    deferredNeed = FolderNeed::exclusive;
    deferFolderLock(kProgramFiles, kProgramFileCount, takeDeferred);
  }
}
