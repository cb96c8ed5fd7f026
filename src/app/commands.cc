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
#include "text/shown_text.h"
#include "ticklog/add.h"
#include "ticklog/dialogue.h"
#include "undo/undo.h"

namespace {

int showHelp(const CommandWords&) {
  char buffer[4096];
  TextWriter out = writerOver(buffer, drainToOutput);
  putUsage(out, kCommands, kCommandCount);
  drainText(out);
  return 0;
}

int showVersion(const CommandWords&) {
  char buffer[64];
  TextWriter out = writerOver(buffer, drainToOutput);
  put(out, "zephalon " ZEPHALON_VERSION "\n");
  drainText(out);
  return 0;
}

// --last N, the option of chart and show, as `last` when given: N a
// positive whole number, else a usage message.
void readLastOption(const CommandWords& words, int64_t& last) {
  if (const char* text = words.optionValues[0]; text != nullptr && !readLastCount(text, last)) {
    char shownText[256];
    TextWriter shown = writerOver(shownText);
    putQuoted(shown, text);
    failUsage({"--last needs N, a positive whole number, not ", textOf(shown)});
  }
}

int chart(const CommandWords& words) {
  ChartOptions options;
  readLastOption(words, options.last);
  return runChart(options);
}
int show(const CommandWords& words) {
  ShowOptions options;
  readLastOption(words, options.last);
  char buffer[16 * 1024];
  TextWriter out = writerOver(buffer, drainToOutput);
  const int status = runShow(options, out);
  drainText(out);
  return status;
}
int check(const CommandWords&) { return runCheck(); }
int undo(const CommandWords&) { return runUndo(lockFolderForRecord); }

// The menu's choices, and the commands that stand for them in scripts.
int dialogue(const CommandWords&) {
  updateData(lockFolderForRecord);
  return 0;
}
int add(const CommandWords& words) { return runAdd(words.operands[0], words.operands[1]); }
int evaluate(const CommandWords&) {
  showEvaluation();
  return 0;
}
int print(const CommandWords&) {
  printOutput();
  return 0;
}

// Readings from another program's file, and the log's values for others.
int import(const CommandWords& words) { return runImport(words.operands[0], words.optionValues[0]); }
int exportTicks(const CommandWords&) { return runExport(); }

}  // namespace

// name, menu key, operands, options, console, folder, run, summary
const CommandRow kCommands[] = {
    {nullptr, '1', {}, {}, ConsoleUse::keyboard, FolderNeed::exclusivePerRecord, dialogue, "the dialogue"},
    {"add",
     0,
     {"DATE", "TICK"},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     add,
     "add one record to TICK.PRN, as choice 1 does"},
    {"evaluate",
     '2',
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     evaluate,
     "evaluate TICK.PRN into OUTPUT and SPRDSHT.FIL, as choice 2"},
    {"print",
     '3',
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     print,
     "send OUTPUT to the printer stream, as choice 3 does"},
    {"show",
     0,
     {},
     {{"--last", "N", "show the last N records (10 unless given)"}},
     ConsoleUse::outputOnly,
     FolderNeed::shared,
     show,
     "show TICK.PRN's last records with their trend and indicator"},
    {"undo",
     0,
     {},
     {},
     ConsoleUse::question,
     FolderNeed::exclusivePerRecord,
     undo,
     "show the last record of TICK.PRN and remove it if you say y"},
    {"import",
     0,
     {"FILE"},
     {{"--column", "NAME|N", "the tick's column, by its header's name or its number from 1"}},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     import,
     "add a CSV file's readings later than TICK.PRN's, all or none"},
    {"export",
     0,
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     exportTicks,
     "write TICK.PRN with its trend and indicator into TICKS.CSV"},
    {"chart",
     0,
     {},
     {{"--last", "N", "draw the last N records only, of the whole log's evaluation"}},
     ConsoleUse::outputOnly,
     FolderNeed::exclusive,
     chart,
     "draw TICK.PRN, its trend and its indicator into CHART.SVG"},
    {"check",
     0,
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::shared,
     check,
     "name the lines of TICK.PRN to look at (TICK.PRN:LINE: message)"},
    {"--help",
     0,
     {},
     {},
     ConsoleUse::outputOnly,
     FolderNeed::none,
     showHelp,
     "show this text (-h and help too, and /? on Windows)"},
    {"--version", 0, {}, {}, ConsoleUse::outputOnly, FolderNeed::none, showVersion, "show the version"},
};
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];
