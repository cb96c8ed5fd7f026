// How a command fails, one rule for the whole program: the messages that
// name a file that cannot be opened, read or written, standard output, or a
// command line that makes no sense, and the status that goes with each.
//
// At the menu, one message on the console (standard output), then status 1:
//
//   Error opening NAME file.
//   Error reading NAME file.
//   Error writing NAME file.
//
// For a subcommand, one line on standard error, as grep and the like say
// it:
//
//   zephalon: cannot open NAME: REASON    status 2
//   zephalon: cannot read NAME: REASON    status 2
//   zephalon: cannot enter DIR: REASON    status 2 (-C DIR)
//   zephalon: cannot lock NAME: REASON    status 1 (2 for a command that only reads)
//   zephalon: cannot write NAME: REASON   status 1, or the command's own
//   zephalon: WHAT                        status 2, and then the line
//   Try 'zephalon --help'.
//
// REASON is the system's words for the error, as strerror gives them (the
// same on every system). NAME and DIR may come from the command line, and
// show safely (text/escaped_text.h). A write fails with status 1 unless
// status 1 means something else for the command: check, whose 1 is "lines
// to look at", gives 2.
//
// A failure reported means nothing changed. The one exception is the line
// that tells of a change made (writeStatusLine): the change stands, so the
// command ends with status 0 and says on standard error what it did.
#pragma once

#include <initializer_list>

#include "platform/platform.h"
#include "terminal/console.h"

// Standard output and input, as a failure names them.
constexpr const char* kStandardOutput = "standard output";
constexpr const char* kStandardInput = "standard input";

// Whether the program runs its menu (consoleUse, platform.h), whose forms
// its failures take.
inline bool atMenu() { return consoleUse() == ConsoleUse::keyboard; }

// How a command of the menu fails: the message on the console, then the
// end, status 1.
[[noreturn]] void failOnConsole(const char* message);

// The console's own failures (console.h's setConsoleFailure, which the
// program's start gives this): standard output that cannot be written ends
// the program at the menu with status 1 and no word, since the console is
// what failed, and for a subcommand as failWritingOutput does; a read error on
// standard input fails as failOn does, "Error reading standard input." at
// the menu.
[[noreturn]] void failConsole(const FileFailure& failure);

// Where a command's failure is not the rule's: at the menu a text of its
// own in place of "Error opening NAME file." and the like ("Can't open
// OUTPUT file."), for a subcommand the status of a failed write, where 1
// means something else for it (check's 2); and whether the file is one the
// command writes (OUTPUT for the evaluation, the printer stream), which a
// subcommand that cannot open it cannot write: "zephalon: cannot write
// NAME: REASON", status 1, as for CHART.SVG and TICKS.CSV.
struct OwnFailure {
  const char* menuText = nullptr;
  int writeStatus = 1;
  bool written = false;
};

// How every command fails on a file, in the form of where the program
// runs (atMenu): at the menu "Error opening|reading|writing NAME file." or
// the command's own text, status 1; for a subcommand "zephalon: cannot
// open|read|write NAME: REASON", status 2 for opening (a file it reads) and
// reading, for writing 1 or the command's own. The second takes the step and the name
// from the file (a file that failed nowhere else failed at writing).
[[noreturn]] void failOn(const FileFailure& failure, const char* name, const OwnFailure& own = {});
[[noreturn]] void failOn(const TextFile& file, const OwnFailure& own = {});

// An open the folder's rules refused, in its own words, for a subcommand:
//   zephalon: NAME is OTHER (a link): nothing written                  status 1
//   zephalon: NAME is a link another user made (OWNER), to TARGET: not followed
//   zephalon: NAME leads to a link another user made LINK (OWNER), to TARGET: not followed
//   zephalon: NAME is a link, which zephalon does not follow on Windows
// the last three status 1 for a write, 2 for a read. At the menu, and for
// any other failure, it does nothing: failOn says it in its forms (it
// calls this first).
void failIfRefused(const FileFailure& failure, const char* name);

// The subcommands' forms.
[[noreturn]] void failEntering(const char* folder, const char* reason);
// The folder's lock that cannot be taken: "zephalon: cannot lock ZEPHALON.LCK: REASON".
[[noreturn]] void failLocking(const char* reason, int status);
[[noreturn]] void failWriting(const char* name, const char* reason, int status = 1);
// Standard output that could not be written, with the system's error.
[[noreturn]] void failWritingOutput(int error, int status = 1);
// A sink (text/text_writer.h) for what a subcommand was asked
// to write to standard output: a failed write fails the command as
// failWritingOutput does, with `writeStatus`.
template <int writeStatus = 1>
void flushToOutput(const char* bytes, size_t length) {
  if (const int error = outputWrite(bytes, length); error != 0) failWritingOutput(error, writeStatus);
}
// A subcommand's status line, which tells of a change it has made (undo's
// "Removed: ..."), written to standard output (a closed pipe included:
// statusLineWrite). Where it cannot be written, the change stands all the
// same and a retry must not make it again: so the command is no failure
// (status 0), and it says on standard error what it did, `done`, and why
// standard output has not:
//
//   zephalon: DONE; cannot write standard output: REASON
//
// Returns false then: nothing more is to go to standard output.
bool writeStatusLine(const char* line, const char* done);
// A command line that makes no sense: "zephalon: " and the pieces of what is
// wrong, then "Try 'zephalon --help'.". What is wrong has kUsageTextRoom
// bytes on its line; a longer text is cut there, and the Try line follows.
constexpr size_t kUsageTextRoom = 477;
[[noreturn]] void failUsage(std::initializer_list<const char*> what);
