#include "app/frame.h"

#include <cerrno>
#include <cstring>

#include "chart/chart.h"
#include "evaluation/report.h"
#include "export/export.h"
#include "import/import.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/shown_text.h"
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

// The only files a journal may name: those the program appends to as a
// whole (an import's records, a series).
const char* const kJournaled[] = {kTickLogName, kSheetName};
constexpr size_t kJournaledCount = sizeof kJournaled / sizeof kJournaled[0];

// The files no other name of the folder may write to.
const char* const kGuarded[] = {kTickLogName};

// What a journal that is not rolled back is, after "ZEPHALON.JNL".
void putWhatItIs(TextWriter& line, const JournalFinding& found) {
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
    case JournalVerdict::untrustedFile: {
      const LinkRefusal link = untrustedLink();
      put(line, " is for ");
      put(line, found.name);
      put(line, ", a link another user made (");
      putShownText(line, link.owner, std::strlen(link.owner));
      put(line, ")");
      break;
    }
    case JournalVerdict::notAFile: put(line, " is not a regular file"); break;
    case JournalVerdict::link: put(line, " is a link"); break;
    case JournalVerdict::directory: put(line, " is a directory"); break;
    case JournalVerdict::othersJournal:
      put(line, " is another user's (");
      putShownText(line, found.owner, std::strlen(found.owner));
      put(line, ")");
      break;
    default: break;
  }
}

// Why a journal was removed without cutting anything, as said beside the
// menu (the menu's screen is its own: nothing is said there).
void sayWhyRemoved(const JournalFinding& found) {
  if (found.verdict == JournalVerdict::none || found.verdict == JournalVerdict::rollBack) return;
  char text[512];
  TextWriter line = writerOver(text);
  put(line, "zephalon: ");
  put(line, kJournalName);
  putWhatItIs(line, found);
  put(line, ": removed, nothing cut\n");
  if (!atMenu()) errorWrite(textOf(line));
}

// A journal not to roll back that cannot be removed (a sticky folder, a
// folder that is not empty): a writer is refused, saying what it is and who
// may remove it; a reader reads the log as it is, and says so.
void sayItStays(const JournalRepair& repair, bool reader) {
  if (!reader && atMenu()) failOn(FileFailure{FileStep::opening, repair.failure.error}, kJournalName);
  char owner[64] = "";
  folderOwnerName(owner, sizeof owner);
  char text[768];
  TextWriter line = writerOver(text);
  put(line, "zephalon: ");
  put(line, kJournalName);
  putWhatItIs(line, repair.found);
  put(line, " and cannot be removed (");
  put(line, reasonOf(repair.failure));
  put(line, "): its owner (");
  putShownText(line, repair.found.owner, std::strlen(repair.found.owner));
  if (std::strcmp(owner, repair.found.owner) != 0) {
    put(line, ") or the folder's owner (");
    putShownText(line, owner, std::strlen(owner));
  }
  put(line, reader ? ") may remove it; reading " : ") may remove it; nothing written\n");
  if (reader) {
    put(line, kTickLogName);
    put(line, " as it is\n");
  }
  if (!atMenu()) errorWrite(textOf(line));
  if (!reader) endProcess(1);
}

// Why a reader may read without a rollback it cannot make: the folder or its
// medium is read-only, or the file may not be written (or another program
// holds it).
bool readsWithout(int error) {
  return error == EROFS || error == EACCES || error == EPERM || error == EISDIR || error == kNotRegularFile ||
         error == kUsedByAnotherProgram || error == ENOLCK;
}

// How a journal was settled for a reader: rolled back or removed (and the
// folder may be looked at again), or left, the log read as it is or as far
// as the journal keeps it.
enum class Settled : unsigned char { done, left };

// Under the exclusive lock: what a run cut off left is cut back, a journal
// not to roll back removed, a live one waited for. A writer that cannot
// settle it fails; a reader that cannot for want of permission reads the
// log as the rollback would leave it.
Settled settle(bool reader) {
  for (;;) {
    const JournalRepair repair = rollBackJournal(kJournaled, kJournaledCount);
    if (repair.found.verdict == JournalVerdict::live) {
      waitForJournalWriter();
      continue;
    }
    if (repair.stays) {
      sayItStays(repair, reader);
      return Settled::left;
    }
    if (!repair.ok && reader && repair.failure.step == FileStep::writing && readsWithout(repair.failure.error) &&
        std::strcmp(repair.name, kJournalName) != 0) {
      const JournalFinding found = judgeJournal(kJournaled, kJournaledCount);
      const bool limited = found.verdict == JournalVerdict::rollBack && std::strcmp(found.name, kTickLogName) == 0;
      if (limited) limitReading(kTickLogName, found.length);
      char text[256];
      TextWriter note = writerOver(text);
      put(note, "zephalon: cannot write ");
      put(note, repair.name);
      put(note, ": ");
      put(note, reasonOf(repair.failure));
      put(note, limited ? "; reading it only as far as " : "; reading on, ");
      put(note, kJournalName);
      put(note, limited ? " keeps it\n" : " kept\n");
      if (!atMenu()) errorWrite(textOf(note));
      return Settled::left;
    }
    if (!repair.ok) failOn(repair.failure, repair.name);
    sayWhyRemoved(repair.found);
    return Settled::done;
  }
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
    const Settled settled = settle(true);
    unlockFolder();
    if (settled == Settled::left) {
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
