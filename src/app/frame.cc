#include "app/frame.h"

#include "chart/chart.h"
#include "evaluation/report.h"
#include "export/export.h"
#include "import/import.h"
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
const char* const kProgramFiles[] = {kTickLogName, kReportName,  kSheetName, printerName(), kChartName,
                                     kExportName,  kJournalName, kLockName,  kBackupName};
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

// The files no other name of the folder may write to.
const char* const kGuarded[] = {kTickLogName};

// Under the exclusive lock: the journal settled, what it says said beside
// the menu, and a failure told as every failure is. Whether the journal is
// left for a reader to read beside.
bool settle(bool reader) {
  const JournalSettling settled = settleJournal(reader);
  if (!atMenu() && settled.note[0] != '\0') errorWrite(settled.note);
  switch (settled.outcome) {
    case JournalOutcome::settled: return false;
    case JournalOutcome::left: return true;
    case JournalOutcome::refused:
      if (atMenu()) failOn(settled.failure, settled.name);
      endProcess(1);
    case JournalOutcome::failed: failOn(settled.failure, settled.name);
  }
  return false;
}

void lockExclusive() {
  if (const int error = lockFolder(FolderLock::exclusive); error != 0) refuse(error);
  settle(false);
}

// A reader without the lock, or with the shared lock alone where a journal
// wants the exclusive one for its rollback: it reads the log as the
// rollback would leave it, and says so, and why.
void readWithout(int error, bool locked) {
  const FileFailure failure{FileStep::opening, error};
  if (!locked && !readsWithout(error)) failLocking(reasonOf(failure), 2);
  const bool limited = readAsJournalKeeps();
  if (locked && !limited) return;  // the journal is for a file readers do not read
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
// exclusive one (or waited for, while its writer lives). The shared lock is
// taken again after each rollback, so that a journal another run left
// meanwhile is found too; a journal that is left stays so for the rest of
// the command.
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
    const bool left = settle(true);
    unlockFolder();
    if (left) {
      if (const int error = lockFolder(FolderLock::shared); error != 0) readWithout(error, false);
      return;
    }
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
  guardNames(kGuarded, sizeof kGuarded / sizeof kGuarded[0]);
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
  if (const int error = lockFolder(FolderLock::exclusive); error != 0) refuse(error);
  // One that cannot be removed is left for the choices that write to refuse.
  settle(true);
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
