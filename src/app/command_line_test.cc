#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {
// Fills the run column of the tables; its result is not looked at.
int ran(const CommandWords&) { return 0; }

// A table of its own, so that the rules are tried whatever commands there are.
constexpr CommandOption kColumn[] = {{"--column", "NAME|N", ""}, {}};
// More options than any command has, one a prefix of another's name, and
// some without a value.
constexpr CommandOption kMany[] = {{"--date", "D", ""},
                                   {"--date-column", "N", ""},
                                   {"--day-first", nullptr, ""},
                                   {"--quiet", nullptr, ""},
                                   {"--merge", nullptr, ""},
                                   {"--last", "N", ""},
                                   {}};
const CommandRow kRows[] = {
    {"none", 0, {}, {}, ConsoleUse::outputOnly, FolderNeed::none, ran, ""},
    {"one", 0, {"FILE"}, kColumn, ConsoleUse::outputOnly, FolderNeed::none, ran, ""},
    {"many", 0, {"FILE"}, kMany, ConsoleUse::outputOnly, FolderNeed::none, ran, ""},
    {"two", 0, {"DATE", "TICK"}, {}, ConsoleUse::outputOnly, FolderNeed::none, ran, ""},
    {kHelpCommand, 0, {"[COMMAND]"}, {}, ConsoleUse::outputOnly, FolderNeed::none, ran, ""},
    {"--version", 0, {}, {}, ConsoleUse::outputOnly, FolderNeed::none, ran, ""},
};

struct Read {
  bool understood;
  CommandWords words;
  std::string error;
};

Read readLine(const std::vector<std::string>& args) {
  // The words and argv outlive the call, as the program's do: the words
  // read keep pointers into both.
  static std::vector<std::string> kept;
  static std::vector<char*> argv;
  kept = args;
  kept.insert(kept.begin(), "zephalon");
  argv.clear();
  for (std::string& arg : kept) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char buffer[512];
  TextWriter error = writerOver(buffer);
  Read read;
  read.understood =
      readCommandLine(static_cast<int>(kept.size()), argv.data(), kRows, std::size(kRows), read.words, error);
  read.error = textOf(error);
  return read;
}
}  // namespace

TEST(CommandLineWords, TheFirstWordNotUnderstoodIsNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"foo", "bar"}, "unknown command 'foo'"},
      {{""}, "unknown command ''"},
      {{"-q"}, "unknown option '-q'"},
      {{"--nothing"}, "unknown option '--nothing'"},
      {{"none", "extra"}, "none takes no operand 'extra'"},
      {{"one", "a", "b"}, "one takes no second operand 'b'"},
      {{"two", "a", "b", "c"}, "two takes no third operand 'c'"},
      {{"one"}, "one needs FILE"},
      {{"two"}, "two needs DATE and TICK"},
      {{"two", "01/02/93"}, "two needs TICK"},
      {{"none", "-x"}, "none takes no option '-x'"},
      {{"one", "--colum", "a"}, "one takes no option '--colum'"},
      {{"one", "a", "--column"}, "--column needs NAME|N"},
      {{"one", "--column", "1", "--column=2", "a"}, "--column is given twice"},
      {{"many", "a", "--quiet", "--date", "x", "--quiet"}, "--quiet is given twice"},
      {{"many", "a", "--day-first=yes"}, "--day-first takes no value"},
      {{"many", "a", "--day"}, "many takes no option '--day'"},
      {{"many", "a", "--date-col", "1"}, "many takes no option '--date-col'"},
      {{"none", "-C", "x"}, "none takes no option '-C': -C comes before the command"},
      {{"-C"}, "-C needs DIR, the folder to work in"},
      {{"-C", "x", "foo"}, "unknown command 'foo'"},
      {{"\x1b]0;owned\a"}, "unknown command '\\x1b]0;owned\\x07'"},
      {{std::string(100000, 'w')}, "unknown command '" + std::string(60, 'w') + "...'"},
  };
  for (const Case& c : cases) {
    const Read read = readLine(c.args);
    EXPECT_FALSE(read.understood) << c.error;
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(CommandLineWords, OptionsAndOperandsOfACommand) {
  Read read = readLine({"-C", "a", "-Cb", "one", "--column", "Close", "prices.csv"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(read.words.command->name, "one");
  EXPECT_STREQ(optionValue(read.words, "--column"), "Close");
  ASSERT_EQ(read.words.operandCount, 1u);
  EXPECT_STREQ(read.words.operands[0], "prices.csv");
  EXPECT_EQ(read.words.globalCount, 3u);  // -C a -Cb

  // The option after the operand, joined by "=", and an empty value.
  read = readLine({"one", "prices.csv", "--column=3"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(optionValue(read.words, "--column"), "3");
  read = readLine({"one", "--column=", "prices.csv"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(optionValue(read.words, "--column"), "");

  // A negative number and "-" alone are operands; after "--" everything is.
  read = readLine({"two", "01/02/93", "-300"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(read.words.operands[1], "-300");
  read = readLine({"one", "-"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(read.words.operands[0], "-");
  read = readLine({"one", "--", "--column"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(read.words.operands[0], "--column");
  EXPECT_EQ(optionValue(read.words, "--column"), nullptr);

  // Each option found by its name, wherever it stands; one without a value
  // is its word when given; a value that looks like an option is a value.
  read = readLine({"many", "--last", "5", "--quiet", "f", "--date-column=3", "--date", "--merge"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(optionValue(read.words, "--date-column"), "3");
  EXPECT_STREQ(optionValue(read.words, "--date"), "--merge");
  EXPECT_STREQ(optionValue(read.words, "--last"), "5");
  EXPECT_TRUE(optionGiven(read.words, "--quiet"));
  EXPECT_FALSE(optionGiven(read.words, "--day-first"));
  EXPECT_FALSE(optionGiven(read.words, "--merge"));
  ASSERT_EQ(read.words.operandCount, 1u);
  EXPECT_STREQ(read.words.operands[0], "f");
  read = readLine({"many", "--day-first", "--", "--quiet"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(optionValue(read.words, "--day-first"), "--day-first");
  EXPECT_FALSE(optionGiven(read.words, "--quiet"));
  EXPECT_STREQ(read.words.operands[0], "--quiet");

  // No command: the menu, in the folder of -C.
  read = readLine({"-C", "a"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_EQ(read.words.command, nullptr);
  read = readLine({});
  ASSERT_TRUE(read.understood);
  EXPECT_EQ(read.words.command, nullptr);
}

// The help by the names people try first, in the command's place: -h,
// help, --help, and on Windows /?. Elsewhere on the line /? is an operand
// (a file may have that name), and "--" before the command ends the
// options for every command.
TEST(CommandLineWords, TheHelpByItsOtherNamesAndTheEndOfTheOptions) {
  std::vector<std::vector<std::string>> helps = {{"-h"}, {"help"}, {"--help"}, {"-C", "a", "--", "--help"}};
  if (systemHelpWord() != nullptr) helps.push_back({systemHelpWord()});
  for (const auto& line : helps) {
    const Read read = readLine(line);
    ASSERT_TRUE(read.understood) << line[0] << ": " << read.error;
    EXPECT_STREQ(read.words.command->name, "help") << line[0];
    EXPECT_EQ(read.words.helpOf, nullptr) << line[0];
  }
  Read read = readLine({"one", "/?"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(read.words.operands[0], "/?");
  read = readLine({"two", "01/02/93", "300", "/?"});
  EXPECT_FALSE(read.understood);
  EXPECT_EQ(read.error, "two takes no third operand '/?'");
  read = readLine({"-C", "w1", "--", "one", "x"});
  ASSERT_TRUE(read.understood) << read.error;
  EXPECT_STREQ(read.words.command->name, "one");
  EXPECT_EQ(read.words.globalCount, 2u);
  read = readLine({"--help", "extra"});
  EXPECT_FALSE(read.understood);
  EXPECT_EQ(read.error, "unknown command 'extra'");
}

// A command's own help: "help COMMAND", or -h or --help where an option of
// COMMAND may stand, whatever else the line holds; not as an option's
// value, nor after "--".
TEST(CommandLineWords, ACommandsOwnHelp) {
  struct Case {
    std::vector<std::string> args;
    const char* helpOf;
  } cases[] = {
      {{"help", "one"}, "one"},
      {{"--help", "two"}, "two"},
      {{"-h", "help"}, "help"},
      {{"help", "--help"}, "help"},
      {{"help", "--", "-h"}, "help"},
      {{"one", "--help"}, "one"},
      {{"one", "-h"}, "one"},
      {{"-C", "a", "two", "-h"}, "two"},
      {{"two", "01/02/93", "--help", "extra", "more"}, "two"},
      {{"many", "--bogus", "--last=3", "--help"}, "many"},
      {{"none", "--date", "-h"}, "none"},
      {{"help", "--version"}, "--version"},
  };
  for (const Case& c : cases) {
    const Read read = readLine(c.args);
    ASSERT_TRUE(read.understood) << c.args[0] << " " << c.args[1] << ": " << read.error;
    EXPECT_STREQ(read.words.command->name, "help") << c.helpOf;
    ASSERT_NE(read.words.helpOf, nullptr) << c.helpOf;
    EXPECT_STREQ(read.words.helpOf->name, c.helpOf);
  }
  struct Refused {
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {{"help", "nosuch"}, "unknown command 'nosuch'"},
      {{"help", "one", "two"}, "help takes no second operand 'two'"},
      {{"help", "--version", "one"}, "help takes no second operand 'one'"},
      {{"help", "--bogus"}, "help takes no option '--bogus'"},
      {{"one", "--column", "-h"}, "one needs FILE"},
      {{"one", "--column", "--help", "f", "--column", "2"}, "--column is given twice"},
      {{"two", "--", "--help"}, "two needs TICK"},
  };
  for (const Refused& c : refused) {
    const Read read = readLine(c.args);
    EXPECT_FALSE(read.understood) << c.error;
    EXPECT_EQ(read.error, c.error);
  }
}

namespace {
// A help text's words, each run of blanks and line breaks one blank.
std::string wordsOf(const std::string& text) {
  std::string words;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : c;
  }
  return words;
}

// The lines of `text` longer than 80 columns (the help is ASCII).
std::string linesPast80(const std::string& text) {
  std::string past;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    if (end - start > 80) past += text.substr(start, end - start) + "\n";
  }
  return past;
}
}  // namespace

// Each command's own help is its row: the usage with its operands, what it
// does, each option with its value and its summary, what it writes and
// what each exit status means; every line within 80 columns.
TEST(CommandHelp, EveryCommandsHelpIsItsRow) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    const CommandRow& row = kCommands[i];
    if (row.name == nullptr) continue;  // the menu's alone
    char buffer[8192];
    TextWriter out = writerOver(buffer);
    putCommandHelp(out, row);
    const std::string help = textOf(out);
    const std::string words = wordsOf(help);
    EXPECT_EQ(linesPast80(help), "") << row.name;

    std::string usage = std::string("Usage: zephalon [-C DIR] ") + row.name;
    for (const char* operand : row.operands) {
      if (operand != nullptr) usage += std::string(" ") + operand;
    }
    if (row.options != nullptr) usage += " [OPTION...]";
    EXPECT_EQ(help.substr(0, help.find('\n')), usage);
    std::string summary = wordsOf(row.summary);
    summary[0] = static_cast<char>(std::toupper(summary[0]));
    EXPECT_NE(words.find(summary + ". Options: "), std::string::npos) << words;
    for (const CommandOption* option = row.options; option != nullptr && option->name != nullptr; ++option) {
      const std::string given =
          std::string(" ") + option->name + (option->value ? std::string(" ") + option->value : "");
      EXPECT_NE(words.find(given + " " + wordsOf(option->summary) + " "), std::string::npos) << words;
    }
    EXPECT_NE(words.find(" -h, --help show this help Writes: "), std::string::npos) << words;

    ASSERT_NE(row.writes, nullptr) << row.name << " says nothing of what it writes";
    std::string writes = wordsOf(row.writes);
    if (writes.rfind("PRN,", 0) == 0) writes.replace(0, 3, printerName());
    EXPECT_NE(words.find("Writes: " + writes + ". Exit status: "), std::string::npos) << words;
    ASSERT_NE(row.statuses[0], nullptr) << row.name << " says nothing of its status 0";
    std::string statuses;
    for (int status = 0; status <= 2; ++status) {
      if (row.statuses[status] != nullptr) {
        statuses += " " + std::to_string(status) + " " + wordsOf(row.statuses[status]);
      }
      if (status == 2) statuses += row.statuses[2] != nullptr ? ", or" : " 2";
    }
    EXPECT_NE(words.find("Exit status:" + statuses + " the command line makes no sense "), std::string::npos) << words;
  }
}

TEST(CommandHelp, TheListOfCommandsStaysWithin80Columns) {
  char buffer[8192];
  TextWriter out = writerOver(buffer);
  putUsage(out, kCommands, kCommandCount);
  EXPECT_EQ(linesPast80(textOf(out)), "");
}

TEST(CommandLineWords, TheHelpListsEveryCommandWithWhatItTakes) {
  static constexpr CommandOption kOne[] = {
      {"--column", "NAME|N", "the tick's column"}, {"--flag", nullptr, "a flag"}, {}};
  static constexpr CommandOption kThree[] = {{"--last", "N", "the last N"}, {}};
  const CommandRow rows[] = {
      {"one", 0, {"FILE"}, kOne, ConsoleUse::outputOnly, FolderNeed::none, ran, "does one"},
      {"two", 0, {"DATE", "TICK"}, {}, ConsoleUse::outputOnly, FolderNeed::none, ran, "does two"},
      {"three", 0, {}, kThree, ConsoleUse::outputOnly, FolderNeed::none, ran, "does three"},
      {"four",
       0,
       {"[COMMAND]"},
       {},
       ConsoleUse::outputOnly,
       FolderNeed::none,
       ran,
       "does four, which takes more words than a line has room for beside it"},
  };
  char buffer[4096];
  TextWriter out = writerOver(buffer);
  putUsage(out, rows, std::size(rows));
  const std::string help = textOf(out);
  EXPECT_EQ(help.rfind("Usage: zephalon [-C DIR] [COMMAND [ARGUMENT...]]\n", 0), 0u);
  EXPECT_NE(help.find("\n  -C DIR         work in the folder DIR"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  one FILE       does one\n    --column NAME|N\n"
                      "                 the tick's column\n    --flag       a flag\n  two DATE TICK  does two\n"
                      "  three          does three\n    --last N     the last N\n"),
            std::string::npos)
      << help;
  // An operand that may be left out reaches past the column; a summary
  // that would pass 80 columns goes on below, in the column.
  EXPECT_NE(help.find("\n  four [COMMAND] does four, which takes more words than a line has room for\n"
                      "                 beside it\n"),
            std::string::npos)
      << help;
}
