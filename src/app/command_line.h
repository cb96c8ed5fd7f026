// The command line, read in one place: the options for every command first
// (-C DIR), then the command, then what that command takes, its options and
// its operands in any order ("--" ends the options; a word of "-" and a
// digit, such as the tick -300, is an operand). What each command takes is
// one row of kCommands (commands.cc); --help and each command's own help
// are made from the same rows.
#pragma once

#include <cstddef>

#include "platform/platform.h"
#include "text/text_writer.h"

constexpr size_t kMaxCommandOperands = 2;

// An option of one command: "--column NAME|N" takes the word after it (or
// "--column=NAME"), one without a value ("--day-first") takes none. A
// command has as many as its row lists; each is found by its name
// (optionValue), wherever it stands on the line.
struct CommandOption {
  const char* name = nullptr;   // "--column"; nullptr ends a row's list
  const char* value = nullptr;  // what it takes, as --help names it: "NAME|N"; nullptr: nothing
  const char* summary = nullptr;
};

struct CommandWords;

// What a command needs of its folder, which the frame (app/frame.h) takes
// before its body runs and releases when the body ends.
enum class FolderNeed : unsigned char {
  none,                // nothing: --help, --version
  shared,              // reads only: a shared lock
  exclusive,           // writes a file of the folder (the printer stream too): an exclusive lock
  exclusivePerRecord,  // the body takes the exclusive lock for each step that writes (lockFolderForRecord):
                       // the dialogue's records, undo's reading and its cut, the import once its file is
                       // read; never while it waits for a person or a slow file
};

// One command: its name, its menu key, what it takes, how it uses the
// console and the folder, what runs it, and what its help says of it: what
// it does, what it writes and what its exit statuses mean.
struct CommandRow {
  const char* name;                           // nullptr: a menu choice alone
  char menuKey;                               // the menu's key that runs it ('1' to '3'), or 0
  const char* operands[kMaxCommandOperands];  // their names ("FILE"), nullptr after the last; one in
                                              // brackets ("[COMMAND]") may be left out, after the others
  const CommandOption* options;               // its options, a list ended by one without a name; nullptr: none
  ConsoleUse console;                         // a command that asks a question reads keys
  FolderNeed folder;
  int (*run)(const CommandWords& words);  // returns the exit status
  const char* summary;                    // what it does, as --help lists it: "evaluate TICK.PRN into ..."
  const char* writes = nullptr;           // what it writes: "TICK.PRN, the record at its end"; the word PRN
                                          // is the printer stream, shown by its name on this system
  const char* statuses[3] = {};           // what its exit statuses 0, 1 and 2 mean; 2 is also a command line
                                          // that makes no sense, and nullptr that alone
};

// Every command, in the order --help lists them, and the menu's choices.
extern const CommandRow kCommands[];
extern const size_t kCommandCount;

// A command line read: the command and what it was given.
struct CommandWords {
  const CommandRow* command = nullptr;             // nullptr: no command, the menu
  const CommandRow* helpOf = nullptr;              // the help's: the command whose help is asked for, or nullptr
  const char* operands[kMaxCommandOperands] = {};  // as given, in order
  size_t operandCount = 0;
  char* const* words = nullptr;  // the words after the command: its options and operands
  size_t wordCount = 0;
  char* const* globalWords = nullptr;  // the options for every command, before it
  size_t globalCount = 0;
};

// Reads argv[1..argc) by `rows` (kCommands). Returns false for a line that
// makes no sense, with what is wrong in `error` ("unknown command 'x'",
// "check takes no operand 'extra'"), the first word not understood named
// and shown safely (text/escaped_text.h). The words stay argv's.
//
// The help is the row named `kHelpCommand`: "help", and by the names people
// try first, "--help", "-h" and the system's own word (/? on Windows), in
// the command's place. "help COMMAND" asks for that command's help (its row
// is `helpOf`), and so does -h or --help anywhere among COMMAND's options,
// whatever else the line holds: the line is then the help's.
bool readCommandLine(int argc, char** argv, const CommandRow* rows, size_t rowCount, CommandWords& words,
                     TextWriter& error);
constexpr const char* kHelpCommand = "help";

// The option `name` of the command as given: its value, or for an option
// without one its word; nullptr when it was not given. `name` is one of the
// command's options.
const char* optionValue(const CommandWords& words, const char* name);
inline bool optionGiven(const CommandWords& words, const char* name) { return optionValue(words, name) != nullptr; }

// Enters each folder of -C in turn. Returns 0, or the system's error number
// with `folder` the one that could not be entered.
int enterFolders(const CommandWords& words, const char*& folder);

// The help texts, each line within kHelpWidth columns (a word that would
// pass it starts the next line). putUsage: the usage, the options for every
// command, and each command of `rows` with its operands, its options and its
// summary. putCommandHelp: one command's usage, what it does, its options,
// what it writes and its exit statuses.
constexpr size_t kHelpWidth = 80;
void putUsage(TextWriter& out, const CommandRow* rows, size_t rowCount);
void putCommandHelp(TextWriter& out, const CommandRow& row);
