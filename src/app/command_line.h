// The command line, read in one place: the options for every command first
// (-C DIR), then the command, then what that command takes, its options and
// its operands in any order ("--" ends the options; a word of "-" and a
// digit, such as the tick -300, is an operand). What each command takes is
// one row of kCommands (commands.cc); --help is made from the same rows.
#pragma once

#include <cstddef>

#include "platform/platform.h"
#include "text/text_writer.h"

constexpr size_t kMaxCommandOptions = 2;
constexpr size_t kMaxCommandOperands = 2;

// An option of one command: "--column NAME|N" takes the word after it (or
// "--column=NAME").
struct CommandOption {
  const char* name = nullptr;   // "--column"; nullptr: no option
  const char* value = nullptr;  // what it takes, as --help names it: "NAME|N"
  const char* summary = nullptr;
};

struct CommandWords;

// What a command needs of its folder, which the frame (app/frame.h) takes
// before its body runs and releases when the body ends.
enum class FolderNeed : unsigned char {
  none,                // nothing: --help, --version
  shared,              // reads only: a shared lock
  exclusive,           // writes a file of the folder (the printer stream too): an exclusive lock
  exclusivePerRecord,  // the body takes the exclusive lock for each step that writes (the dialogue's
                       // records, undo's cut), not while it waits for a person
};

// One command: its name, its menu key, what it takes, how it uses the
// console and the folder, what runs it and what --help says of it.
struct CommandRow {
  const char* name;                           // nullptr: a menu choice alone
  char menuKey;                               // the menu's key that runs it ('1' to '3'), or 0
  const char* operands[kMaxCommandOperands];  // their names ("FILE"); nullptr after the last
  CommandOption options[kMaxCommandOptions];  // its options; a row without one leaves them empty
  ConsoleUse console;                         // a command that asks a question reads keys
  FolderNeed folder;
  int (*run)(const CommandWords& words);      // returns the exit status
  const char* summary;
};

// Every command, in the order --help lists them, and the menu's choices.
extern const CommandRow kCommands[];
extern const size_t kCommandCount;

// A command line read: the command and what it was given.
struct CommandWords {
  const CommandRow* command = nullptr;                // nullptr: no command, the menu
  const char* optionValues[kMaxCommandOptions] = {};  // by the row's options; nullptr: not given
  const char* operands[kMaxCommandOperands] = {};     // as given, in order
  size_t operandCount = 0;
  char* const* globalWords = nullptr;  // the options for every command, before it
  size_t globalCount = 0;
};

// Reads argv[1..argc) by `rows` (kCommands). Returns false for a line that
// makes no sense, with what is wrong in `error` ("unknown command 'x'",
// "check takes no operand 'extra'"), the first word not understood named
// and shown safely (text/shown_text.h). The words stay argv's.
bool readCommandLine(int argc, char** argv, const CommandRow* rows, size_t rowCount, CommandWords& words,
                     TextWriter& error);

// Enters each folder of -C in turn. Returns 0, or the system's error number
// with `folder` the one that could not be entered.
int enterFolders(const CommandWords& words, const char*& folder);

// The help text: the usage, the options for every command, and each command
// of `rows` with its operands, its options and its summary.
void putUsage(TextWriter& out, const CommandRow* rows, size_t rowCount);
