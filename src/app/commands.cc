// What each subcommand takes, and what runs it: the one table
// the command line is read by and --help is made from.
#include "app/command_line.h"
#include "app/frame.h"
#include "chart/chart.h"
#include "check/check.h"
#include "evaluation/evaluation.h"
#include "evaluation/shown_records.h"
#include "export/export.h"
#include "import/import.h"
#include "printing/print_output.h"
#include "show/show.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "text/escaped_text.h"
#include "ticklog/add.h"
#include "ticklog/dialogue.h"
#include "undo/undo.h"

namespace {

// Works from what readCommandLine left in the words: "help one" sets helpOf to one's row and
// prints that row alone, while plain "help" leaves it nullptr and prints the whole table. The
// result is 0 whatever became of the output, so the row's status 1 is not made here.
int showHelp(const CommandWords& words) {
  char buffer[4096];
  TextWriter out = writerOver(buffer, flushToOutput);
  if (words.helpOf != nullptr) {
    putCommandHelp(out, *words.helpOf);
  } else {
    putUsage(out, kCommands, kCommandCount);
  }
  // The buffer is a local of this function, so what it still holds has to go out before the
  // return.
  flushText(out);
  return 0;
}

int showVersion(const CommandWords&) {
  char buffer[64];
  TextWriter out = writerOver(buffer, flushToOutput);
  // The version is joined to its neighbours as adjacent string literals, so ZEPHALON_VERSION must
  // be a macro that expands to a quoted literal, not a variable.
  put(out, "zephalon " ZEPHALON_VERSION "\n");
  flushText(out);
  return 0;
}

// --last N, the option of chart and show, as `last` when given: N a
// positive whole number, else a usage message.
void readLastOption(const CommandWords& words, int64_t& last) {
  // Without the option, `last` keeps the value the caller's options struct began with. "--last="
  // is a given option with an empty value, not nullptr, so it does go through readLastCount.
  if (const char* text = optionValue(words, "--last"); text != nullptr && !readLastCount(text, last)) {
    char escapedText[256];
    TextWriter shown = writerOver(escapedText);
    // The word is quoted into a buffer of its own first, because it is the user's text and
    // failUsage takes finished pieces; escapedText has to live until that call.
    putQuoted(shown, text);
    failUsage({"--last needs N, a positive whole number, not ", textOf(shown)});
  }
}

// Whether a reader of the log (show, evaluate) notes the lines check would
// name: as a subcommand, not at the menu, whose screen stays as it was, and
// not with --quiet.
bool notesLinesToLookAt(const CommandWords& words) {
  // The command is tested first because the menu has none, and so no option list to look "--quiet"
  // up in. A command that calls this must list "--quiet" in its row.
  return words.command != nullptr && !optionGiven(words, "--quiet");
}

// The status of runChart goes back unchanged through runInFrame, which drops the folder's lock
// only after this returns.
int chart(const CommandWords& words) {
  ChartOptions options;
  readLastOption(words, options.last);
  return runChart(options);
}
int show(const CommandWords& words) {
  ShowOptions options;
  readLastOption(words, options.last);
  options.noteLines = notesLinesToLookAt(words);
  char buffer[16 * 1024];
  TextWriter out = writerOver(buffer, flushToOutput);
  // The status is kept aside until flushText has run, since the last records may still be in the
  // buffer. That also puts the flush before runInFrame's unlock.
  const int status = runShow(options, out);
  flushText(out);
  return status;
}
int check(const CommandWords&) { return runCheck(); }
// The row is exclusivePerRecord, so runInFrame takes no lock beforehand. The body gets
// lockFolderForRecord instead, to call with true before a step that writes and with false after
// it.
int undo(const CommandWords&) { return runUndo(lockFolderForRecord); }

// The menu's choices, and the commands that stand for them in scripts.
int dialogue(const CommandWords&) {
  // Takes the lock step by step, as undo does. Nothing comes back from updateData to turn into a
  // status, so a return from it counts as success.
  updateData(lockFolderForRecord);
  return 0;
}
// Both operands are there: a line that lacks one is refused while it is read ("add needs TICK"),
// before any row is run. They are passed on as typed, unparsed.
int add(const CommandWords& words) { return runAdd(words.operands[0], words.operands[1]); }
// Runs for the menu's key 2 and for the subcommand alike; the note of lines is the one difference
// made here.
int evaluate(const CommandWords& words) {
  showEvaluation(notesLinesToLookAt(words));
  return 0;
}
int print(const CommandWords&) {
  printOutput();
  return 0;
}

// Readings from another program's file, and the log's values for others.
int import(const CommandWords& words) {
  ImportOptions options;
  options.file = words.operands[0];
  // nullptr means the option was not given, which is not the same as the empty string that
  // "--column=" gives. Both pointers lead into argv's words and are not copied here.
  options.column = optionValue(words, "--column");
  options.dateColumn = optionValue(words, "--date-column");
  options.dayFirst = optionGiven(words, "--day-first");
  options.merge = optionGiven(words, "--merge");
  // The lock is handed over, not taken here, so that reading a slow FILE or stdin does not keep
  // other runs out of the folder.
  return runImport(options, lockFolderForRecord);
}
// Cannot bear its command's name, as `export` is a keyword of C++.
int exportTicks(const CommandWords&) { return runExport(); }

// Each command's options, each list ended by one without a name.
constexpr const char* kQuietSummary = "leave out the note of lines to look at";
// The 10 in the summary is only help text; the number used when "--last" is absent is the one
// ShowOptions starts with, so the two must be changed together.
constexpr CommandOption kShowOptions[] = {
    {"--last", "N", "show the last N records (10 unless given)"}, {"--quiet", nullptr, kQuietSummary}, {}};
constexpr CommandOption kEvaluateOptions[] = {{"--quiet", nullptr, kQuietSummary}, {}};
// The names must match those import() looks up, letter for letter. The value's text serves twice,
// in the help and in the error for a missing value: "--column needs NAME|N".
constexpr CommandOption kImportOptions[] = {
    {"--column", "NAME|N", "the tick's column, by its header's name or its number from 1"},
    {"--date-column", "NAME|N", "the date's column, by its header's name or its number from 1"},
    {"--day-first", nullptr, "read dd/mm/yy and dd/mm/yyyy, the day first"},
    {"--merge", nullptr, "also those before TICK.PRN's latest, each at its place by date"},
    {}};
constexpr CommandOption kChartOptions[] = {
    {"--last", "N", "draw the last N records only, of the whole log's evaluation"}, {}};

}  // namespace

// name, menu key, operands, options, console, folder, run, summary, writes, statuses 0, 1 and 2
const CommandRow kCommands[] = {
    {nullptr, '1', {}, {}, ConsoleUse::keyboard, FolderNeed::exclusivePerRecord, dialogue, "the dialogue"},
    {"add",
     0,
     {"DATE", "TICK"},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     add,
     "add one record to TICK.PRN, as choice 1, for a day it lacks",
     "TICK.PRN, the record at its end",
     {"the record added, or its day in the log already with the same tick",
      "the record refused (its date, its tick, or its day in the log with another tick), an end-of-file mark hides "
      "data in the log, or a write failed (the folder's lock included)",
      "TICK.PRN cannot be read"}},
    {"evaluate",
     '2',
     {},
     kEvaluateOptions,
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     evaluate,
     "evaluate TICK.PRN into OUTPUT and SPRDSHT.FIL, as choice 2",
     "OUTPUT, the report, anew; SPRDSHT.FIL, the series at its end",
     {"done", "an end-of-file mark hides data in SPRDSHT.FIL, or a write failed (the folder's lock included)",
      "TICK.PRN cannot be read"}},
    {"print",
     '3',
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     print,
     "send OUTPUT to the printer stream, as choice 3 does",
     "PRN, the printer stream, the report at its end in its printed layout",
     {"done", "a write failed (the folder's lock included)", "OUTPUT cannot be read"}},
    {"show",
     0,
     {},
     kShowOptions,
     ConsoleUse::outputOnly,
     FolderNeed::shared,
     show,
     "show TICK.PRN's last records with their trend and indicator",
     "the records with their trend and indicator, on standard output",
     {"done", "standard output cannot be written", "TICK.PRN cannot be read, or the folder cannot be locked"}},
    {"undo",
     0,
     {},
     {},
     ConsoleUse::question,
     FolderNeed::exclusivePerRecord,
     undo,
     "show the last record of TICK.PRN and remove it if you say y",
     "TICK.PRN, its last record removed; the record and the question on standard output",
     {"the record removed, or kept as you said",
      "no record to remove, an end-of-file mark hides data in the log, TICK.PRN changed while undo asked, or a write "
      "failed (the folder's lock included)",
      "TICK.PRN cannot be read"}},
    {"import",
     0,
     {"FILE"},
     kImportOptions,
     ConsoleUse::outputOnly,
     FolderNeed::exclusivePerRecord,
     import,
     "add FILE's readings TICK.PRN lacks, all or none (- for stdin)",
     "TICK.PRN, FILE's records at its end (with --merge, each at its place by date, the log as it was in "
     "ZEPHALON.BAK)",
     {"FILE's rows added or in the log already (beside any left out), or FILE has no row",
      "a line refused or every row left out (nothing imported), an end-of-file mark hides data in the log, a log a "
      "merge cannot take, or a write failed (the folder's lock included)",
      "FILE or TICK.PRN cannot be read, or FILE has not the columns asked for"}},
    {"export",
     0,
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     exportTicks,
     "write TICK.PRN with its trend and indicator into TICKS.CSV",
     "TICKS.CSV, anew",
     {"done", "a write failed (the folder's lock included)", "TICK.PRN cannot be read"}},
    {"chart",
     0,
     {},
     kChartOptions,
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     chart,
     "draw TICK.PRN, its trend and its indicator into CHART.SVG",
     "CHART.SVG, anew",
     {"done", "a write failed (the folder's lock included)", "TICK.PRN cannot be read"}},
    {"check",
     0,
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::shared,
     check,
     "name the lines of TICK.PRN to look at (TICK.PRN:LINE: message)",
     "the lines to look at and a count of them, on standard output",
     {"nothing to look at", "lines to look at", "TICK.PRN cannot be read, or the findings cannot be written"}},
    {kHelpCommand,
     0,
     {"[COMMAND]"},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::none,
     showHelp,
     "show this text or COMMAND's own (--help, -h too; /? on Windows)",
     "this text or COMMAND's, on standard output",
     {"done", "standard output cannot be written", nullptr}},
    {"--version",
     0,
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::none,
     showVersion,
     "show the version",
     "the version, on standard output",
     {"done", "standard output cannot be written", nullptr}},
};
// Counts the menu's nameless row too, so a loop over the table must expect a nullptr name. Other
// files see kCommands without its length, which is why the count is worked out here, beside the
// initializer; a row added above is counted by itself.
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];
