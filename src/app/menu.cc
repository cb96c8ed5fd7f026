#include "app/menu.h"

#include "evaluation/evaluation.h"
#include "platform/platform.h"
#include "printing/print_output.h"
#include "terminal/console.h"
#include "terminal/failure.h"
#include "ticklog/entry.h"

namespace {

// The code delivered by one key read, 0 to 255, or kEndOfInput. Only 49 to
// 52 (the digits 1 to 4) mean anything.
using MenuChoice = int;
constexpr MenuChoice kUpdate = '1';
constexpr MenuChoice kEvaluate = '2';
constexpr MenuChoice kPrint = '3';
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
  repairFolderAtStart();
  for (;;) {
    MenuChoice choice = showMenu();
    // With no further input there is nothing left to choose: end as on 4.
    if (choice == kExit || choice == kEndOfInput) return kMenuExitStatus;
    if (choice == kUpdate) {
      updateData();
    } else if (choice == kEvaluate) {
      showEvaluation();
    } else if (choice == kPrint) {
      printOutput();
    }
  }
}
