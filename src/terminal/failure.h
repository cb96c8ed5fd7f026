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
// Beside the menu (chart, check, --help, --version and every command to
// come), one line on standard error, as grep and the like say it:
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
// show safely (text/shown_text.h). A write fails with status 1 unless status 1 means
// something else for the command: check, whose 1 is "lines to look at",
// gives 2.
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

// How the menu's commands fail (the dialogue, the evaluation, the print,
// the journal's repair), wherever they run. At the menu in its forms, the
// step's "Error opening NAME file." and the like, or `menuText` where that
// command has a text of its own ("Can't open OUTPUT file."); run beside the
// menu (zephalon evaluate, zephalon add...), in the forms beside it, with
// the system's reason. The second takes the step and the reason from the
// file's failure (a file that failed nowhere else failed at writing).
[[noreturn]] void failChoice(const FileFailure& failure, const char* name, const char* menuText = nullptr);
[[noreturn]] void failChoice(const TextFile& file, const char* menuText = nullptr);

// The forms beside the menu.
[[noreturn]] void failOpening(const char* name, const char* reason);
[[noreturn]] void failReading(const char* name, const char* reason);
[[noreturn]] void failEntering(const char* folder, const char* reason);
// The folder's lock that cannot be taken: "zephalon: cannot lock ZEPHALON.LCK: REASON".
[[noreturn]] void failLocking(const char* reason, int status);
[[noreturn]] void failWriting(const char* name, const char* reason, int status = 1);
// Standard output that could not be written, with the system's error.
[[noreturn]] void failWritingOutput(int error, int status = 1);
// A drain (text/text_writer.h) for what a command beside the menu was asked
// to write to standard output: a failed write fails the command as
// failWritingOutput does, with `writeStatus`.
template <int writeStatus = 1>
void drainToOutput(const char* bytes, size_t length) {
  if (const int error = outputWrite(bytes, length); error != 0) failWritingOutput(error, writeStatus);
}
// The one of the three that the file's failure calls for.
[[noreturn]] void failOn(const TextFile& file, int writeStatus = 1);
// A command line that makes no sense: "zephalon: " and the pieces of what is
// wrong, then "Try 'zephalon --help'.".
[[noreturn]] void failUsage(std::initializer_list<const char*> what);
