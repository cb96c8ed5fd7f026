// The program's entry: the menu, or one of the commands beside it.
#include <cstring>

#include "app/menu.h"
#include "chart/chart.h"
#include "check/check.h"
#include "platform/platform.h"
#include "terminal/console.h"
#include "terminal/failure.h"

namespace {

const char kUsage[] =
    "Usage: zephalon [COMMAND]\n"
    "zephalon " ZEPHALON_VERSION
    ": follow one daily market reading, the tick, in TICK.PRN.\n"
    "\n"
    "With no command, the menu: add readings, evaluate them into OUTPUT and\n"
    "SPRDSHT.FIL, print the report.\n"
    "\n"
    "Commands:\n"
    "  chart      draw TICK.PRN, its trend and its indicator into CHART.SVG;\n"
    "             chart --last N draws its last N records only\n"
    "  check      name the lines of TICK.PRN to look at, as TICK.PRN:LINE: message\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

[[noreturn]] void unknownCommand(const char* word) { failUsage({"unknown command '", word, "'"}); }

// Writes a text the command was asked for; a failed write fails it.
void show(const char* text) {
  if (const int error = outputWrite(text, std::strlen(text)); error != 0) failWritingOutput(error);
}

}  // namespace

int main(int argc, char** argv) {
  programArguments(argc, argv);
  if (argc < 2) {
    startPlatform(ConsoleUse::keyboard);
    endProcess(runMainMenu());
  }
  startPlatform(ConsoleUse::outputOnly);
  const char* command = argv[1];
  if (std::strcmp(command, "chart") == 0) endProcess(runChartCommand(argc - 2, argv + 2));
  if (argc > 2) unknownCommand(argv[2]);
  if (std::strcmp(command, "check") == 0) endProcess(runCheck());
  if (std::strcmp(command, "--help") == 0) {
    show(kUsage);
    endProcess(0);
  }
  if (std::strcmp(command, "--version") == 0) {
    show("zephalon " ZEPHALON_VERSION "\n");
    endProcess(0);
  }
  unknownCommand(command);
}
