// The folder's journal: what it holds while a file is added to, and what
// its rollback does with each journal a run (or a hand) may leave behind.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/platform.h"

namespace {

TextFile file;  // static storage: its buffer is large

// The journal's head (through its CRC32 line) and its ADD lines.
std::string headOf(const std::string& journal) { return journal.substr(0, journal.find("\r\nADD ") + 2); }
std::string addsOf(const std::string& journal) { return journal.substr(headOf(journal).size()); }
// A head with its CRC32 line made anew for what stands before it.
std::string sealed(const std::string& head) {
  const std::string body = head.substr(0, head.rfind("CRC32 "));
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", bitwiseCrc32(body));
  return body + "CRC32 " + crc + "\r\n";
}
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  std::string out = text;
  out.replace(out.find(from), from.size(), to);
  return out;
}

// How an addition was cut off.
struct Addition {
  std::string before;  // the file before it
  int64_t cutAt = -1;  // the end repair's cut, or -1
  std::string added;   // what it adds
  bool finalKnown = true;
  bool closed = true;  // its last write made (closeKeepingJournal), else only a flush
};

// The journal the program writes for `addition`, as a kill -9 after its
// writes leaves it: made by the program itself, then the addition taken
// back, so that the test can put each scene in place on the same file.
std::string journalOf(const ScratchDir& dir, const char* name, const Addition& addition) {
  dir.write(name, addition.before);
  EXPECT_TRUE(openTextFile(file, name, FileMode::appendAllOrNothing));
  if (addition.cutAt >= 0) {
    EXPECT_TRUE(noteCut(file, addition.cutAt));
  }
  const int64_t keep = addition.cutAt >= 0 ? addition.cutAt : static_cast<int64_t>(addition.before.size());
  EXPECT_EQ(startJournal(file, addition.finalKnown ? keep + static_cast<int64_t>(addition.added.size()) : -1), 0);
  writeBytes(file, addition.added.data(), addition.added.size());
  EXPECT_TRUE(addition.closed ? closeKeepingJournal(file) : flushTextFile(file));
  const std::string journal = dir.read(kJournalName);
  EXPECT_EQ(dir.read(name), addition.before.substr(0, static_cast<size_t>(keep)) + addition.added);
  if (addition.closed) {
    cancelAddition(file);
  } else {
    rollBackTextFile(file);
  }
  EXPECT_FALSE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read(name), addition.before);
  return journal;
}

// A scene: the file as it stands, the journal beside it, what the rollback
// makes of them, and the file after it.
struct Scene {
  const char* name;
  Addition addition;
  // Sets the file; returns the journal to plant from the real one.
  std::string (*plant)(const ScratchDir& dir, const std::string& journal, const Addition& addition);
  JournalVerdict verdict;
};

std::string kept(const Addition& a) {
  return a.before.substr(0, static_cast<size_t>(a.cutAt >= 0 ? a.cutAt : static_cast<int64_t>(a.before.size())));
}

// Plants the scene in SPRDSHT.FIL and rolls it back: the verdict, and the
// file as it was before the addition when it applies, else untouched.
void expectRollback(const Scene& scene) {
  ScratchDir dir;
  const std::string journal = journalOf(dir, "SPRDSHT.FIL", scene.addition);
  const std::string planted = scene.plant(dir, journal, scene.addition);
  if (!dir.exists(kJournalName)) dir.write(kJournalName, planted);
  const bool regular = std::filesystem::is_regular_file(std::filesystem::symlink_status("SPRDSHT.FIL"));
  const std::string there = regular ? dir.read("SPRDSHT.FIL") : "";
  const std::string elsewhere = dir.exists("elsewhere") ? dir.read("elsewhere") : "";
  const JournalRepair repair = rollBackJournal();
  EXPECT_TRUE(repair.ok) << scene.name << ": " << repair.name << " " << reasonOf(repair.failure);
  EXPECT_EQ(static_cast<int>(repair.found.verdict), static_cast<int>(scene.verdict)) << scene.name;
  EXPECT_FALSE(dir.exists(kJournalName)) << scene.name;
  if (scene.verdict == JournalVerdict::rollBack) {
    EXPECT_TRUE(dir.read("SPRDSHT.FIL") == scene.addition.before) << scene.name << ": not as it was";
    return;
  }
  if (regular) {
    EXPECT_TRUE(dir.read("SPRDSHT.FIL") == there) << scene.name << ": something was cut";
  }
  if (!elsewhere.empty()) {
    EXPECT_TRUE(dir.read("elsewhere") == elsewhere) << scene.name << ": cut through the link";
  }
  if (dir.exists("NOTES.TXT")) {
    EXPECT_TRUE(dir.read("NOTES.TXT") == scene.addition.before) << scene.name;
  }
}

const std::string kBefore = std::string(5000, 'x') + "1.0\r\n";
// Nine values a kilobyte: the addition crosses two multiples of 4 KiB.
const std::string kAdded = [] {
  std::string added;
  while (added.size() < 9000) added += "0.3330\r\n";
  return added;
}();

std::string withFile(const ScratchDir& dir, const std::string& bytes, const std::string& journal) {
  dir.write("SPRDSHT.FIL", bytes);
  return journal;
}

// The journal as the other system would have written it for the same file,
// whose identity it tells in its own way.
std::string fromTheOtherSystem(const std::string& journal) {
  const bool posix = journal.find("WRITER POSIX ") != std::string::npos;
  std::string head = replaced(headOf(journal), posix ? "WRITER POSIX " : "WRITER WINDOWS ",
                              posix ? "WRITER WINDOWS " : "WRITER POSIX ");
  const size_t file = head.find("\r\nFILE ") + 2;
  head.replace(file, head.find("\r\n", file) - file, "FILE 1509949440 11183161");
  return sealed(head) + addsOf(journal);
}

}  // namespace

TEST(Journal, HoldsTheFileItsIdentityTheLengthItIsCutBackToAndEachWrite) {
  ScratchDir dir;
  dir.write("SPRDSHT.FIL", "1.0\x1A");
  ASSERT_TRUE(openTextFile(file, "SPRDSHT.FIL", FileMode::appendAllOrNothing));
  ASSERT_TRUE(noteCut(file, 3));  // the repair of the end
  // A series: its final length unknown, its journal made at once, then the
  // repair's cut; each write's line comes with the write.
  ASSERT_EQ(startJournal(file), 0);
  EXPECT_TRUE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0");
  EXPECT_EQ(dir.read(kJournalName).find("\r\nADD "), std::string::npos);
  writeText(file, "\n2.0\n");
  ASSERT_TRUE(flushTextFile(file));
  const std::string journal = dir.read(kJournalName);
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0\r\n2.0\r\n");
  const std::string head = headOf(journal);
  EXPECT_EQ(head.rfind("ZEPHALON JOURNAL 3\r\nWRITER ", 0), 0u) << journal;
  EXPECT_NE(head.find("\r\nSPRDSHT.FIL 3 -\r\nFILE "), std::string::npos) << journal;
  char tail[32];
  std::snprintf(tail, sizeof tail, "\r\nTAIL %08X\r\nCUT 1A\r\n", bitwiseCrc32("1.0"));
  EXPECT_NE(head.find(tail), std::string::npos) << journal;
  EXPECT_EQ(head, sealed(head));
  const std::string add = addsOf(journal);
  EXPECT_EQ(add.rfind("ADD 3 10 MORE ", 0), 0u) << add;
  EXPECT_EQ(add.size(), std::string("ADD 3 10 MORE 0123456789ABCDEF CRC32 01234567\r\n").size()) << add;
  writeText(file, "3.0\n");
  ASSERT_TRUE(closeTextFile(file));
  EXPECT_FALSE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0\r\n2.0\r\n3.0\r\n");
}

// A journal truncates only the file it was written for, as that file was,
// and only the bytes its addition wrote: every other journal is removed
// with nothing cut, and the rollback says why.
TEST(Journal, ARollbackCutsOnlyWhatTheAdditionWrote) {
  using V = JournalVerdict;
  const Addition record{kBefore, -1, kAdded, true, true};
  const Addition series{kBefore, -1, kAdded, false, true};
  const Addition flushed{kBefore, -1, kAdded, false, false};
  // The end repair cut "\x1A\x1A\r\n" from behind the data: put back.
  const Addition repaired{"1.0\r\n\x1A\x1A\r\n", 5, kAdded, true, true};
  const Scene scenes[] = {
      {"the addition whole", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) { return withFile(dir, a.before + a.added, j); },
       V::rollBack},
      {"nothing added yet", record, [](const ScratchDir&, const std::string& j, const Addition&) { return j; },
       V::rollBack},
      {"torn at a multiple of 4 KiB", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + a.added.substr(0, 8192 - a.before.size()), j);
       },
       V::rollBack},
      {"cut where no write stops (an editor)", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + a.added.substr(0, 3001), j);
       },
       V::changed},
      {"an added byte changed in place (an editor)", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + replaced(a.added, "0.3330\r\n", "0.3331\r\n"), j);
       },
       V::changed},
      {"a line appended since", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + a.added + "1.2345\r\n", j);
       },
       V::changed},
      {"a series: a line appended after its last write", series,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + a.added + "1.2345\r\n", j);
       },
       V::changed},
      {"a series: the torn end of a write", series,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + a.added.substr(0, 12288 - a.before.size()), j);
       },
       V::rollBack},
      {"a series cut off before its last write, longer than its journal says (a power cut lost a line)", flushed,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before + a.added + "0.3330\r\n", j);
       },
       V::rollBack},
      {"the repair's cut and the addition, put back as they were", repaired,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) { return withFile(dir, kept(a) + a.added, j); },
       V::rollBack},
      {"the repair's cut made, nothing added yet", repaired,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) { return withFile(dir, kept(a), j); },
       V::rollBack},
      {"the repair not made yet", repaired, [](const ScratchDir&, const std::string& j, const Addition&) { return j; },
       V::rollBack},
      {"the repair half put back by a rollback cut off", repaired,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before.substr(0, a.before.size() - 2), j);
       },
       V::rollBack},
      {"another file of the folder", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("NOTES.TXT", a.before);
         return sealed(replaced(headOf(j), "SPRDSHT.FIL", "NOTES.TXT")) + addsOf(j);
       },
       V::notOurs},
      {"replaced by a rename", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("saved", a.before + a.added);
         std::filesystem::rename("saved", "SPRDSHT.FIL");
         return j;
       },
       V::changed},
      {"restored in place (cp of a backup)", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         return withFile(dir, a.before.substr(0, a.before.size() - 5) + "9.0\r\n" + a.added, j);
       },
       V::changed},
      {"cut shorter than the journal's length", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) { return withFile(dir, a.before.substr(0, 10), j); },
       V::changed},
      {"not there", record,
       [](const ScratchDir&, const std::string& j, const Addition&) {
         std::filesystem::remove("SPRDSHT.FIL");
         return j;
       },
       V::changed},
      {"a directory", record,
       [](const ScratchDir&, const std::string& j, const Addition&) {
         std::filesystem::remove("SPRDSHT.FIL");
         std::filesystem::create_directory("SPRDSHT.FIL");
         return j;
       },
       V::changed},
      {"the other system's, whole, its final length known", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return fromTheOtherSystem(j);
       },
       V::rollBack},
      {"the other system's, torn at a multiple of 4 KiB", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added.substr(0, 8192 - a.before.size()));
         return fromTheOtherSystem(j);
       },
       V::rollBack},
      {"the other system's, another file of the same length", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + replaced(a.added, "0.3330\r\n", "0.3331\r\n"));
         return fromTheOtherSystem(j);
       },
       V::changed},
      {"the other system's, a series cut off before its last write", flushed,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return fromTheOtherSystem(j);
       },
       V::changed},
      {"the other system's, for a file that was empty", {"", -1, kAdded, true, true},
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.added);
         return fromTheOtherSystem(j);
       },
       V::changed},
#ifndef _WIN32
      {"a link to a file elsewhere", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("elsewhere", a.before + a.added);
         std::filesystem::remove("SPRDSHT.FIL");
         std::filesystem::create_symlink("elsewhere", "SPRDSHT.FIL");
         return j;
       },
       V::changed},
      {"a FIFO", record,
       [](const ScratchDir&, const std::string& j, const Addition&) {
         std::filesystem::remove("SPRDSHT.FIL");
         mkfifo("SPRDSHT.FIL", 0666);
         return j;
       },
       V::changed},
      {"the journal a FIFO", record,
       [](const ScratchDir& dir, const std::string&, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         mkfifo(kJournalName, 0666);
         return std::string();
       },
       V::notAFile},
      {"the journal a link to the journal", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         dir.write("journal", j);
         std::filesystem::create_symlink("journal", kJournalName);
         return std::string();
       },
       V::link},
      {"the journal a link to nothing", record,
       [](const ScratchDir& dir, const std::string&, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         std::filesystem::create_symlink("nothing", kJournalName);
         return std::string();
       },
       V::link},
#endif
      {"the journal an empty directory", record,
       [](const ScratchDir& dir, const std::string&, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         std::filesystem::create_directory(kJournalName);
         return std::string();
       },
       V::directory},
      {"a CRC that does not match", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         std::string bad = j;
         const size_t digit = bad.find("\r\nCRC32 ") + 8;
         bad[digit] = bad[digit] == '0' ? '1' : '0';
         return bad;
       },
       V::notWhole},
      {"an ADD line that does not match its CRC", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         std::string bad = j;
         bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
         return bad;
       },
       V::changed},
      {"cut off while it was written", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return j.substr(0, 40);
       },
       V::notWhole},
      {"empty", record,
       [](const ScratchDir& dir, const std::string&, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return std::string();
       },
       V::notWhole},
      {"the 1.0 format", record,
       [](const ScratchDir& dir, const std::string&, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return sealed("ZEPHALON JOURNAL\r\nSPRDSHT.FIL " + std::to_string(a.before.size()) + "\r\nCRC32 0\r\n");
       },
       V::otherFormat},
      {"the format before this one", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return sealed(replaced(headOf(j), "JOURNAL 3", "JOURNAL 2"));
       },
       V::otherFormat},
      {"a format to come", record,
       [](const ScratchDir& dir, const std::string& j, const Addition& a) {
         dir.write("SPRDSHT.FIL", a.before + a.added);
         return sealed(replaced(headOf(j), "JOURNAL 3", "JOURNAL 4")) + addsOf(j);
       },
       V::otherFormat},
  };
  for (const Scene& scene : scenes) expectRollback(scene);
  ScratchDir dir;
  EXPECT_EQ(static_cast<int>(rollBackJournal().found.verdict), static_cast<int>(JournalVerdict::none));
  EXPECT_FALSE(dir.exists(kJournalName));
}

// An addition of many writes has a line for each, synced first where its
// final length is known (an import's), so that no byte outlives its line: a
// journal whose last line is gone then holds nothing of that write. A
// series' lines are not synced: a last line lost to a power cut leaves the
// series' bytes past the line, which are the series'.
TEST(Journal, EachWriteOfALongAdditionHasItsLine) {
  std::string added;
  while (added.size() < 300 * 1024) added += "01/02/93   300\r\n";
  for (const bool finalKnown : {true, false}) {
    ScratchDir dir;
    const Addition addition{"01/01/93   5\r\n", -1, added, finalKnown, true};
    const std::string journal = journalOf(dir, "TICK.PRN", addition);
    const std::string adds = addsOf(journal);
    const size_t second = adds.find("\r\nADD ") + 2;
    ASSERT_NE(second, std::string::npos + 2) << "one line for two writes";
    EXPECT_NE(adds.find(" MORE "), std::string::npos);
    EXPECT_NE(adds.find(" LAST ", second), std::string::npos);
    dir.write("TICK.PRN", addition.before + added);
    dir.write(kJournalName, headOf(journal) + adds.substr(0, second));  // the last line lost
    const JournalRepair repair = rollBackJournal();
    EXPECT_TRUE(repair.ok);
    EXPECT_EQ(static_cast<int>(repair.found.verdict),
              static_cast<int>(finalKnown ? JournalVerdict::changed : JournalVerdict::rollBack))
        << finalKnown;
    EXPECT_EQ(dir.read("TICK.PRN").size(), finalKnown ? addition.before.size() + added.size() : addition.before.size());
  }
}

// A journal that cannot be removed stays, and the rollback fails naming it,
// told apart as one that stays for good; a cut that cannot be made fails
// naming the file, the journal kept for the next rollback.
TEST(Journal, ARollbackThatCannotBeDoneFailsAndSaysWhere) {
  ScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(kJournalName));
  dir.write(std::string(kJournalName) + "/inside", "x");
  JournalRepair repair = rollBackJournal();
  EXPECT_FALSE(repair.ok);
  EXPECT_TRUE(repair.stays);
  EXPECT_STREQ(repair.name, kJournalName);
  EXPECT_EQ(repair.failure.step, FileStep::writing);
  EXPECT_TRUE(std::filesystem::is_directory(kJournalName));
}

#ifndef _WIN32
// A journal whose writer still runs is never rolled back, whoever looks:
// its writer holds a lock on it while it lives, which the system lets go
// of however it ends.
TEST(Journal, ALiveJournalIsLeftAlone) {
  ScratchDir dir;
  const Addition addition{kBefore, -1, kAdded, false, false};
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  dir.write("SPRDSHT.FIL", kBefore);
  const pid_t writer = fork();
  if (writer == 0) {
    // The writer: its addition made and flushed, then it waits to be killed.
    openTextFile(file, "SPRDSHT.FIL", FileMode::appendAllOrNothing);
    startJournal(file);
    writeBytes(file, addition.added.data(), addition.added.size());
    flushTextFile(file);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  EXPECT_EQ(static_cast<int>(judgeJournal().verdict), static_cast<int>(JournalVerdict::live));
  EXPECT_EQ(static_cast<int>(rollBackJournal().found.verdict), static_cast<int>(JournalVerdict::live));
  EXPECT_TRUE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), kBefore + kAdded);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  const JournalRepair repair = rollBackJournal();
  EXPECT_EQ(static_cast<int>(repair.found.verdict), static_cast<int>(JournalVerdict::rollBack));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), kBefore);
  close(ready[0]);
  close(ready[1]);
}

// A writer makes its journal, then locks it, then writes it: a journal
// found empty may be one whose writer has not locked it yet, and is looked
// at again a moment later, not removed as one not whole.
TEST(Journal, AJournalFoundEmptyIsLookedAtAgain) {
  ScratchDir dir;
  dir.write("SPRDSHT.FIL", kBefore);
  dir.write(kJournalName, "");
  const pid_t writer = fork();
  if (writer == 0) {
    // The writer, a moment late with its lock (the byte a writer locks).
    usleep(10000);
    const int journal = open(kJournalName, O_WRONLY);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = int64_t{1} << 40;
    lock.l_len = 1;
    if (journal < 0 || fcntl(journal, F_SETLK, &lock) != 0) _exit(1);
    pause();
    _exit(0);
  }
  EXPECT_EQ(static_cast<int>(rollBackJournal().found.verdict), static_cast<int>(JournalVerdict::live));
  EXPECT_TRUE(dir.exists(kJournalName));
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(static_cast<int>(rollBackJournal().found.verdict), static_cast<int>(JournalVerdict::notWhole));
  EXPECT_FALSE(dir.exists(kJournalName));
}
#endif
