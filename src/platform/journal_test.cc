// The folder's journal: what it holds while a file is added to, and what
// its repair does with each journal a run may leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/platform.h"

namespace {
TextFile file;  // static storage: its buffer is large
const std::string kJournalOf3 = "ZEPHALON JOURNAL\r\nSPRDSHT.FIL 3\r\nCRC32 4F5DB9F8\r\n";
}  // namespace

TEST(Journal, HoldsTheFileAndTheLengthItIsCutBackTo) {
  ScratchDir dir;
  dir.write("SPRDSHT.FIL", "1.0\x1A");
  ASSERT_TRUE(openTextFile(file, "SPRDSHT.FIL", FileMode::appendAllOrNothing));
  ASSERT_TRUE(dropTrailingBytes(file, 0x1A));  // the length after the repair of the end
  ASSERT_EQ(startJournal(file), 0);
  EXPECT_EQ(dir.read(kJournalName), kJournalOf3);
  EXPECT_NE(startJournal(file), 0);  // made new: never over another one
  writeText(file, "\n2.0\n");
  ASSERT_TRUE(closeTextFile(file));
  EXPECT_FALSE(dir.exists(kJournalName));
  EXPECT_EQ(dir.read("SPRDSHT.FIL"), "1.0\r\n2.0\r\n");
}

TEST(Journal, ARepairCutsBackWhatAWholeJournalNamesAndNothingElse) {
  struct Case {
    const char* name;
    std::string journal;
    const char* before;  // SPRDSHT.FIL, or nullptr for none
    const char* after;
  } cases[] = {
      {"cut back", kJournalOf3, "1.0\r\n2.", "1.0"},
      {"as long already", kJournalOf3, "1.0", "1.0"},
      {"never made longer", kJournalOf3, "1", "1"},
      {"no such file", kJournalOf3, nullptr, nullptr},
      {"another file", "ZEPHALON JOURNAL\r\nSPRDSHT.FIL 5\r\nCRC32 4BD0C54A\r\n", "1.0\r\n2.", "1.0\r\n"},
      // Not whole: its writing was cut off, so nothing was added after it.
      {"empty", "", "1.0\r\n2.", "1.0\r\n2."},
      {"cut short", kJournalOf3.substr(0, 40), "1.0\r\n2.", "1.0\r\n2."},
      {"wrong check", "ZEPHALON JOURNAL\r\nSPRDSHT.FIL 4\r\nCRC32 4F5DB9F8\r\n", "1.0\r\n2.", "1.0\r\n2."},
      {"zeros", std::string(48, '\0'), "1.0\r\n2.", "1.0\r\n2."},
      {"more behind it", kJournalOf3 + "x", "1.0\r\n2.", "1.0\r\n2."},
      {"a path", "ZEPHALON JOURNAL\r\n../f 3\r\nCRC32 4F3819C3\r\n", "1.0\r\n2.", "1.0\r\n2."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write(kJournalName, c.journal);
    if (c.before != nullptr) dir.write("SPRDSHT.FIL", c.before);
    JournalRepair repair = repairJournal();
    EXPECT_TRUE(repair.ok) << c.name;
    EXPECT_FALSE(dir.exists(kJournalName)) << c.name;
    if (c.after == nullptr) {
      EXPECT_FALSE(dir.exists("SPRDSHT.FIL")) << c.name;
    } else {
      EXPECT_EQ(dir.read("SPRDSHT.FIL"), c.after) << c.name;
    }
  }
  ScratchDir dir;
  EXPECT_TRUE(repairJournal().ok);  // no journal: nothing to do
  EXPECT_FALSE(dir.exists(kJournalName));
}

TEST(Journal, ARepairThatCannotBeDoneKeepsTheJournalAndSaysWhere) {
  ScratchDir dir;
  dir.write(kJournalName, kJournalOf3);
  ASSERT_TRUE(std::filesystem::create_directory("SPRDSHT.FIL"));
  JournalRepair repair = repairJournal();
  EXPECT_FALSE(repair.ok);
  EXPECT_STREQ(repair.name, "SPRDSHT.FIL");
  EXPECT_EQ(repair.failure.step, FileStep::writing);
  EXPECT_STREQ(reasonOf(repair.failure), "Is a directory");
  EXPECT_EQ(dir.read(kJournalName), kJournalOf3);  // for the next repair
}
