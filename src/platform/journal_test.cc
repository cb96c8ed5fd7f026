// The folder's journal: what it holds while a file is added to, and what
// its rollback does with each journal a run (or a hand) may leave behind.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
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
const char* const kMayName[] = {"TICK.PRN", "SPRDSHT.FIL"};

uint32_t crc32Of(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A journal's text with its last line made anew for what stands before it.
std::string sealed(const std::string& body) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", crc32Of(body));
  return body + "CRC32 " + crc + "\r\n";
}
std::string bodyOf(const std::string& journal) { return journal.substr(0, journal.rfind("CRC32 ")); }
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  std::string out = text;
  out.replace(out.find(from), from.size(), to);
  return out;
}

// The journal the program writes for `name` holding `before`, with the
// addition's final length when given: made by startJournal itself, then the
// file put back as it was.
std::string journalOf(const ScratchDir& dir, const char* name, const std::string& before, int64_t final = -1) {
  dir.write(name, before);
  EXPECT_TRUE(openTextFile(file, name, FileMode::appendAllOrNothing));
  EXPECT_EQ(startJournal(file, final), 0);
  const std::string journal = dir.read(kJournalName);
  abandonTextFile(file);
  EXPECT_FALSE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read(name), before);
  return journal;
}

}  // namespace

TEST(Journal, HoldsTheFileItsIdentityAndTheLengthItIsCutBackTo) {
  ScratchDir dir;
  dir.write("SPRDSHT.FIL", "1.0\x1A");
  ASSERT_TRUE(openTextFile(file, "SPRDSHT.FIL", FileMode::appendAllOrNothing));
  ASSERT_TRUE(cutTextFile(file, 3));  // the length after the repair of the end
  ASSERT_EQ(startJournal(file), 0);
  const std::string journal = dir.read(kJournalName);
  EXPECT_EQ(journal.rfind("ZEPHALON JOURNAL 2\r\nSPRDSHT.FIL 3 -\r\nFILE ", 0), 0u) << journal;
  char tail[32];
  std::snprintf(tail, sizeof tail, "\r\nTAIL %08X\r\n", crc32Of("1.0"));
  EXPECT_NE(journal.find(tail), std::string::npos) << journal;
  EXPECT_EQ(journal, sealed(bodyOf(journal)));
  EXPECT_NE(startJournal(file), 0);  // made new: never over another one
  writeText(file, "\n2.0\n");
  ASSERT_TRUE(closeTextFile(file));
  EXPECT_FALSE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0\r\n2.0\r\n");
}

// A journal cuts back only the file it was written for, as that file was:
// every other journal is removed with nothing cut, and the rollback says
// why.
TEST(Journal, ARollbackCutsOnlyTheFileTheJournalWasWrittenFor) {
  const std::string before = std::string(5000, 'x') + "1.0\r\n";
  const std::string added = "2.0\r\n3.";
  struct Case {
    const char* name;
    // Sets the scene from the real journal; returns the journal to plant.
    std::string (*plant)(const ScratchDir& dir, const std::string& journal, const std::string& before,
                         const std::string& added);
    JournalVerdict verdict;
  } cases[] = {
      {"the file as the addition left it",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         return journal;
       },
       JournalVerdict::rollBack},
      {"nothing added yet",
       [](const ScratchDir&, const std::string& journal, const std::string&, const std::string&) { return journal; },
       JournalVerdict::rollBack},
      {"another file of the folder",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string&) {
         dir.write("NOTES.TXT", b);
         return sealed(replaced(bodyOf(journal), "SPRDSHT.FIL", "NOTES.TXT"));
       },
       JournalVerdict::notOurs},
      {"replaced by a rename",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("saved", b + a);
         std::filesystem::rename("saved", "SPRDSHT.FIL");
         return journal;
       },
       JournalVerdict::changed},
      {"restored in place (cp of a backup)",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b.substr(0, b.size() - 5) + "9.0\r\n" + a);  // same file, other bytes
         return journal;
       },
       JournalVerdict::changed},
      {"cut shorter than the journal's length",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string&) {
         dir.write("SPRDSHT.FIL", b.substr(0, 10));
         return journal;
       },
       JournalVerdict::changed},
      {"not there",
       [](const ScratchDir&, const std::string& journal, const std::string&, const std::string&) {
         std::filesystem::remove("SPRDSHT.FIL");
         return journal;
       },
       JournalVerdict::changed},
      {"a directory",
       [](const ScratchDir&, const std::string& journal, const std::string&, const std::string&) {
         std::filesystem::remove("SPRDSHT.FIL");
         std::filesystem::create_directory("SPRDSHT.FIL");
         return journal;
       },
       JournalVerdict::changed},
#ifndef _WIN32
      {"a link to a file elsewhere",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("elsewhere", b + a);
         std::filesystem::remove("SPRDSHT.FIL");
         std::filesystem::create_symlink("elsewhere", "SPRDSHT.FIL");
         return journal;
       },
       JournalVerdict::changed},
      {"a FIFO",
       [](const ScratchDir&, const std::string& journal, const std::string&, const std::string&) {
         std::filesystem::remove("SPRDSHT.FIL");
         mkfifo("SPRDSHT.FIL", 0666);
         return journal;
       },
       JournalVerdict::changed},
      {"the journal a FIFO",
       [](const ScratchDir& dir, const std::string&, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         mkfifo(kJournalName, 0666);
         return std::string();
       },
       JournalVerdict::notAFile},
#endif
      {"a CRC that does not match",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         std::string bad = journal;
         bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
         return bad;
       },
       JournalVerdict::notWhole},
      {"cut off while it was written",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         return journal.substr(0, 40);
       },
       JournalVerdict::notWhole},
      {"empty",
       [](const ScratchDir& dir, const std::string&, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         return std::string();
       },
       JournalVerdict::notWhole},
      {"the 1.0 format",
       [](const ScratchDir& dir, const std::string&, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         return sealed("ZEPHALON JOURNAL\r\nSPRDSHT.FIL " + std::to_string(b.size()) + "\r\n");
       },
       JournalVerdict::otherFormat},
      {"a format to come",
       [](const ScratchDir& dir, const std::string& journal, const std::string& b, const std::string& a) {
         dir.write("SPRDSHT.FIL", b + a);
         return sealed(replaced(bodyOf(journal), "JOURNAL 2", "JOURNAL 3"));
       },
       JournalVerdict::otherFormat},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string journal = journalOf(dir, "SPRDSHT.FIL", before);
    const std::string planted = c.plant(dir, journal, before, added);
    if (!dir.exists(kJournalName)) dir.write(kJournalName, planted);
    const std::string file = std::filesystem::is_regular_file("SPRDSHT.FIL") ? dir.read("SPRDSHT.FIL") : "";
    const std::string elsewhere = dir.exists("elsewhere") ? dir.read("elsewhere") : "";
    const JournalRepair repair = rollBackJournal(kMayName, 2);
    EXPECT_TRUE(repair.ok) << c.name << ": " << repair.name;
    EXPECT_EQ(static_cast<int>(repair.found.verdict), static_cast<int>(c.verdict)) << c.name;
    EXPECT_FALSE(dir.exists(kJournalName)) << c.name;
    if (c.verdict == JournalVerdict::rollBack) {
      EXPECT_TRUE(dir.read("SPRDSHT.FIL") == before) << c.name;
    } else {
      if (!file.empty()) {
        EXPECT_TRUE(dir.read("SPRDSHT.FIL") == file) << c.name << ": something was cut";
      }
      if (!elsewhere.empty()) {
        EXPECT_TRUE(dir.read("elsewhere") == elsewhere) << c.name << ": cut through the link";
      }
      if (dir.exists("NOTES.TXT")) {
        EXPECT_TRUE(dir.read("NOTES.TXT") == before) << c.name;
      }
    }
  }
  ScratchDir dir;
  EXPECT_EQ(static_cast<int>(rollBackJournal(kMayName, 2).found.verdict), static_cast<int>(JournalVerdict::none));
  EXPECT_FALSE(dir.exists(kJournalName));
}

// The final length an import records: a file grown beyond it is not the
// file the journal was written for.
TEST(Journal, AFileGrownBeyondTheAdditionIsNotCut) {
  const std::string before = "01/01/93   5\r\n";
  const std::string records = "01/02/93   6\r\n01/03/93   7\r\n";
  for (const bool grown : {false, true}) {
    ScratchDir dir;
    const std::string journal =
        journalOf(dir, "TICK.PRN", before, static_cast<int64_t>(before.size() + records.size()));
    const std::string after = before + records + (grown ? "01/04/93   8\r\n" : "");
    dir.write("TICK.PRN", after);
    dir.write(kJournalName, journal);
    const JournalRepair repair = rollBackJournal(kMayName, 2);
    EXPECT_TRUE(repair.ok);
    EXPECT_EQ(dir.read("TICK.PRN"), grown ? after : before) << grown;
    EXPECT_FALSE(dir.exists(kJournalName));
  }
}

// A journal that cannot be removed stays, and the rollback fails naming it;
// a cut that cannot be made fails naming the file, the journal kept for
// the next rollback.
TEST(Journal, ARollbackThatCannotBeDoneFailsAndSaysWhere) {
  ScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(kJournalName));
  JournalRepair repair = rollBackJournal(kMayName, 2);
  EXPECT_FALSE(repair.ok);
  EXPECT_STREQ(repair.name, kJournalName);
  EXPECT_EQ(repair.failure.step, FileStep::writing);
  EXPECT_TRUE(std::filesystem::is_directory(kJournalName));
}
