#include "app/menu.h"

#include "app/command_line.h"
#include "app/frame.h"
#include "terminal/console.h"

namespace {

// The code delivered by one key read, 0 to 255, or kEndOfInput. Only 49 to
// 52 (the digits 1 to 4) mean anything.
using MenuChoice = int;
// The choices 1 to 3 are rows of the command table (app/commands.cc).
constexpr MenuChoice kExit = '4';

// Clears the screen, writes the menu and returns the key typed.
MenuChoice showMenu() {
  clearScreen();
  // Each line is a write of its own.
  consoleWrite("\nV1.0              ZEPHALON\n");
  consoleWrite("\n1) Update Data\n");
  consoleWrite("2) Show Evaluation\n");
  consoleWrite("3) Print Output\n");
  consoleWrite("4) Exit\n");
  consoleWrite("\n");
  consoleWrite("Input Number of Selection(1-4): ");
  return consoleReadKey();
}

}  // namespace

int runMainMenu() {
  // A run cut off in the middle of adding to a file (a kill -9, a power
  // cut) may have left part of what it added: it goes before anything else.
  rollBackAtStart();
  const CommandWords noWords;
  for (;;) {
    MenuChoice choice = showMenu();
    // With no further input there is nothing left to choose: end as on 4.
    if (choice == kExit || choice == kEndOfInput) return kMenuExitStatus;
    for (size_t i = 0; i < kCommandCount; ++i) {
      if (kCommands[i].menuKey != 0 && kCommands[i].menuKey == choice) runInFrame(kCommands[i], noWords);
    }
  }
}
