/*
 * Turns a failure into one message and the end of the process, in the form of where the program
 * runs. At the menu the text goes to the console through failOnConsole; for a subcommand it goes
 * to standard error through failInSubcommand or a text built on the spot. File failures enter at
 * failOn, which first gives failIfRefused its chance to end the program with the wording for
 * refused links, then picks by the step that failed. Each message is built in a local buffer by
 * repeated appends, and writeStatusLine alone reports a failure and still returns.
 */
#include "terminal/failure.h"

#include <cstring>

#include "text/escaped_text.h"
#include "text/text_writer.h"

namespace {

// Each failure's message, one line or two.
using FailureMessage = Message<512>;

// The line after a usage error's, and the room it leaves the text before it.
constexpr char kTry[] = "\nTry 'zephalon --help'.\n";
// With numbers: 512 - 1 (ending zero) - 10 ("zephalon: ") - 24 (the Try line with both its line
// ends) = 477. Changing the buffer size or either text means changing kUsageTextRoom too, or the
// build stops here.
static_assert(kUsageTextRoom == sizeof(FailureMessage::text) - 1 - (sizeof "zephalon: " - 1) - (sizeof kTry - 1),
              "a usage error's text, \"zephalon: \" before it and the Try line after it fill the message");

// Appends to what the message already holds, so a caller can alternate it with putEscaped and use
// the text returned by the last call.
const char* join(FailureMessage& message, std::initializer_list<const char*> pieces) {
  for (const char* piece : pieces) put(message.writer, piece);
  return textOf(message.writer);
}

// The name may come from the command line: it is shown safely.
[[noreturn]] void failInSubcommand(const char* verb, const char* name, const char* reason, int status) {
  FailureMessage message;
  join(message, {"zephalon: cannot ", verb, " "});
  putEscaped(message.writer, name, std::strlen(name), kShownNameCharacters);
  errorWrite(join(message, {": ", reason, "\n"}));
  endProcess(status);
}

}  // namespace

void failOnConsole(const char* message) {
  consoleWrite(message);
  endProcess(1);
}

void failIfRefused(const FileFailure& failure, const char* name) {
  const int error = failure.error;
  // Returning here hands the failure back to failOn, which goes on to its general wording.
  if (atMenu() || (error != kSameFile && error != kUntrustedLink && error != kLinkNotFollowed)) return;
  FailureMessage message;
  join(message, {"zephalon: "});
  putEscaped(message.writer, name, std::strlen(name), kShownNameCharacters);
  if (error == kSameFile) {
    join(message, {" is ", sameFileName(), " (a link): nothing written\n"});
    errorWrite(textOf(message.writer));
    endProcess(1);
  }
  const LinkRefusal link = untrustedLink();
  if (error == kLinkNotFollowed) {
    join(message, {" is a link, which zephalon does not follow on Windows\n"});
  } else {
    join(message, {
                      link.isName ? " is a link another user made (" : " leads to a link another user made ",
                  });
    if (!link.isName) {
      putEscaped(message.writer, link.link, std::strlen(link.link), kShownNameCharacters);
      join(message, {" ("});
    }
    putEscaped(message.writer, link.owner, std::strlen(link.owner));
    join(message, {"), to "});
    putEscaped(message.writer, link.target, std::strlen(link.target), kShownNameCharacters);
    join(message, {": not followed\n"});
  }
  errorWrite(textOf(message.writer));
  // The status follows the step: a refused write gives 1, a refused open or read 2.
  endProcess(failure.step == FileStep::writing ? 1 : 2);
}

void failOn(const FileFailure& failure, const char* name, const OwnFailure& own) {
  failIfRefused(failure, name);
  const char* reason = reasonOf(failure);
  if (!atMenu()) {
    // No case needs a break: each ends in a call that does not return.
    switch (failure.step) {
      case FileStep::opening:
        // A file the command writes counts as a failed write even at opening: "cannot write NAME"
        // with writeStatus, 1 by default, instead of "cannot open NAME" with 2.
        if (own.written) failWriting(name, reason, own.writeStatus);
        failInSubcommand("open", name, reason, 2);
      case FileStep::reading: failInSubcommand("read", name, reason, 2);
      case FileStep::none:
      case FileStep::writing: failWriting(name, reason, own.writeStatus);
    }
  }
  if (own.menuText != nullptr) failOnConsole(own.menuText);
  FailureMessage message;
  const char* verb = failure.step == FileStep::opening   ? "Error opening "
                     : failure.step == FileStep::reading ? "Error reading "
                                                         : "Error writing ";
  failOnConsole(join(message, {verb, name, " file.\n"}));
}

void failOn(const TextFile& file, const OwnFailure& own) { failOn(failureOf(file), failedName(file), own); }

void failConsole(const FileFailure& failure) {
  if (failure.step == FileStep::reading) {
    failOn(failure, kStandardInput, {.menuText = "Error reading standard input.\n"});
  }
  // Ending at once also keeps this from looping: a message through failOnConsole would need the
  // very output that has just failed.
  if (atMenu()) endProcess(1);
  failWritingOutput(failure.error);
}

void failEntering(const char* folder, const char* reason) { failInSubcommand("enter", folder, reason, 2); }

void failLocking(const char* reason, int status) { failInSubcommand("lock", kLockName, reason, status); }

void failWriting(const char* name, const char* reason, int status) { failInSubcommand("write", name, reason, status); }

void failWritingOutput(int error, int status) {
  failWriting(kStandardOutput, reasonOf(FileFailure{FileStep::writing, error}), status);
}

bool writeStatusLine(const char* line, const char* done) {
  const int error = statusLineWrite(line);
  if (error == 0) return true;
  FailureMessage message;
  join(message, {"zephalon: ", done, "; cannot write ", kStandardOutput, ": "});
  errorWrite(join(message, {reasonOf(FileFailure{FileStep::writing, error}), "\n"}));
  return false;
}

void failUsage(std::initializer_list<const char*> what) {
  FailureMessage message;
  join(message, {"zephalon: "});
  // The Try line always has its room: a text too long for the rest is cut
  // before it, so the line still ends and the Try line follows.
  message.writer.room -= sizeof kTry - 1;
  join(message, what);
  // Without these 24 bytes back, a text that filled its 477 would leave the Try line no room.
  message.writer.room += sizeof kTry - 1;
  errorWrite(join(message, {kTry}));
  endProcess(2);
}
