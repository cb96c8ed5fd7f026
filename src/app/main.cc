// The program's entry: the menu, or one of the subcommands.
#include "app/command_line.h"
#include "app/frame.h"
#include "app/menu.h"
#include "platform/platform.h"
#include "terminal/failure.h"

int main(int argc, char** argv) {
  setConsoleFailure(failConsole);
  programArguments(argc, argv);
  CommandWords words;
  char errorText[512];
  TextWriter error = writerOver(errorText);
  const bool understood = readCommandLine(argc, argv, kCommands, kCommandCount, words, error);
  if (!understood) {
    startPlatform(ConsoleUse::outputOnly);
    failUsage({textOf(error)});
  }
  startPlatform(words.command == nullptr ? ConsoleUse::keyboard : words.command->console);
  // A folder that cannot be entered is named, and nothing is touched.
  const char* folder = "";
  if (const int reason = enterFolders(words, folder); reason != 0) {
    failEntering(folder, reasonOf(FileFailure{FileStep::opening, reason}));
  }
  if (words.command == nullptr) endProcess(runMainMenu());
  endProcess(runInFrame(*words.command, words));
}
