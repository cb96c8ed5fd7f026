#include "terminal/failure.h"

namespace {

// A message is put together here and written in one piece.
struct Message {
  char text[512];
  size_t length = 0;
};

void add(Message& message, const char* piece) {
  for (; *piece != '\0' && message.length + 1 < sizeof message.text; ++piece) message.text[message.length++] = *piece;
  message.text[message.length] = '\0';
}

[[noreturn]] void failBeside(const char* verb, const char* name, const char* reason, int status) {
  Message message;
  for (const char* piece : {"zephalon: cannot ", verb, " ", name, ": ", reason, "\n"}) add(message, piece);
  errorWrite(message.text);
  endProcess(status);
}

}  // namespace

void failOnConsole(const char* message) {
  consoleWrite(message);
  endProcess(1);
}

void failAtMenu(FileStep step, const char* name) {
  Message message;
  const char* verb = step == FileStep::opening ? "Error opening " : step == FileStep::reading ? "Error reading "
                                                                                             : "Error writing ";
  for (const char* piece : {verb, name, " file.\n"}) add(message, piece);
  failOnConsole(message.text);
}

void failAtMenu(const TextFile& file) { failAtMenu(failureOf(file).step, file.name); }

void repairJournalOrFail() {
  const JournalRepair repair = repairJournal();
  if (!repair.ok) failAtMenu(repair.failure.step, repair.name);
}

void failOpening(const char* name, const char* reason) { failBeside("open", name, reason, 2); }

void failReading(const char* name, const char* reason) { failBeside("read", name, reason, 2); }

void failWriting(const char* name, const char* reason, int status) { failBeside("write", name, reason, status); }

void failWritingOutput(int error, int status) {
  failWriting(kStandardOutput, reasonOf(FileFailure{FileStep::writing, error}), status);
}

void failOn(const TextFile& file, int writeStatus) {
  const FileFailure& failure = failureOf(file);
  switch (failure.step) {
    case FileStep::opening: failOpening(file.name, reasonOf(failure));
    case FileStep::reading: failReading(file.name, reasonOf(failure));
    case FileStep::none:
    case FileStep::writing: break;
  }
  failWriting(file.name, reasonOf(failure), writeStatus);
}

void failUsage(std::initializer_list<const char*> what) {
  Message message;
  add(message, "zephalon: ");
  for (const char* piece : what) add(message, piece);
  add(message, "\nTry 'zephalon --help'.\n");
  errorWrite(message.text);
  endProcess(2);
}
