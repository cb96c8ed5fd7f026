// POSIX implementation of platform.h. This is the only file of the program
// that talks to the system.
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "text/byte_words.h"

namespace {

// ------------------------------------------------------------ terminal

bool inputIsTerminal = false;
bool outputIsTerminal = false;
bool haveSavedMode = false;
struct termios savedMode;
// Set while a key read waits in key mode, so that a continued process can
// go back into that mode.
volatile sig_atomic_t keyReadWaiting = 0;

void restoreTerminal() {
  if (haveSavedMode) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

// One key without Enter: canonical input off, one byte at a time, the
// terminal's own echo and signal keys on. TCSANOW keeps keys typed ahead.
void enterKeyMode() {
  struct termios keyMode = savedMode;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  keyMode.c_lflag |= ECHO | ISIG;
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &keyMode);
}

void setHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

void cutBackUnfinishedFiles();

void onEndingSignal(int signalNumber) {
  cutBackUnfinishedFiles();
  restoreTerminal();
  // Die of the same signal, so the parent sees how the program ended.
  setHandler(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered as the handler returns
}

void onContinue(int) {
  int savedErrno = errno;
  if (keyReadWaiting) enterKeyMode();
  errno = savedErrno;
}

void onStopKey(int) {
  int savedErrno = errno;
  restoreTerminal();
  setHandler(SIGTSTP, SIG_DFL);
  sigset_t stopOnly;
  sigemptyset(&stopOnly);
  sigaddset(&stopOnly, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stopOnly, nullptr);
  setHandler(SIGTSTP, onStopKey);
  if (keyReadWaiting) enterKeyMode();
  errno = savedErrno;
}

// ----------------------------------------------------------------- input

// Every byte of standard input passes through this one buffer, so key reads
// and line reads never lose or reorder bytes.
unsigned char inputBuffer[4096];
size_t inputStart = 0;
size_t inputEnd = 0;

// Waits up to `timeoutMs` (-1: for ever) for input and buffers what comes.
// Returns false at the end of input, on a read error, or on the timeout.
bool fillInput(int timeoutMs) {
  if (timeoutMs >= 0) {
    struct pollfd wanted = {STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
      ready = poll(&wanted, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
  }
  ssize_t got;
  do {
    got = read(STDIN_FILENO, inputBuffer, sizeof inputBuffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  inputStart = 0;
  inputEnd = static_cast<size_t>(got);
  return true;
}

// The next input byte, or -1 at the end of input (or on the timeout).
int nextInputByte(int timeoutMs = -1) {
  if (inputStart == inputEnd && !fillInput(timeoutMs)) return -1;
  return inputBuffer[inputStart++];
}

int peekInputByte(int timeoutMs) {
  if (inputStart == inputEnd && !fillInput(timeoutMs)) return -1;
  return inputBuffer[inputStart];
}

// A lone Esc is told from the start of a sequence by how soon the next
// byte follows it.
constexpr int kEscapeWaitMs = 50;

// After an Esc: swallows the rest of an escape sequence, if one follows.
void skipEscapeSequence() {
  int next = peekInputByte(kEscapeWaitMs);
  if (next < 0) return;
  ++inputStart;
  if (next != '[' && next != 'O') return;  // Alt and a key: two bytes
  if (next == 'O') {
    if (peekInputByte(kEscapeWaitMs) >= 0) ++inputStart;
    return;
  }
  // ESC [ parameters intermediates final
  for (;;) {
    int byte = peekInputByte(kEscapeWaitMs);
    if (byte < 0) return;
    ++inputStart;
    if (byte >= 0x40 && byte <= 0x7E) return;
    if (byte < 0x20 || byte > 0x3F) return;  // not part of a sequence
  }
}

void writeAll(int handle, const char* data, size_t length) {
  while (length > 0) {
    ssize_t put = write(handle, data, length);
    if (put < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += put;
    length -= static_cast<size_t>(put);
  }
}

// ------------------------------------------------------------ text files

using byte_words::firstMatch;
using byte_words::matches;

// Copies `length` bytes of text to `out` in disk form, each "\n" as CR LF;
// `out` needs room for 2 × length + 8 bytes (the last 8 may be scribbled
// on). Returns the bytes stored.
size_t toDiskForm(const unsigned char* in, size_t length, unsigned char* out) {
  unsigned char* const start = out;
  const unsigned char* const end = in + length;
  while (end - in >= 8) {
    uint64_t word = byte_words::load(in);
    byte_words::store(out, word);
    uint64_t lineEnds = matches(word, '\n');
    if (lineEnds == 0) {
      in += 8;
      out += 8;
      continue;
    }
    unsigned at = firstMatch(lineEnds);
    out[at] = '\r';
    out[at + 1] = '\n';
    in += at + 1;
    out += at + 2;
  }
  while (in < end) {
    unsigned char byte = *in++;
    if (byte == '\n') *out++ = '\r';
    *out++ = byte;
  }
  return static_cast<size_t>(out - start);
}

// Files still open, flushed and closed by endProcess. The program never
// holds more than three at once (the tick log, the report and the
// spreadsheet file of an evaluation); one more would be a fault of the
// program, which must not go unnoticed: a file left out would never be
// flushed.
constexpr int kMaxOpenFiles = 8;
TextFile* openFiles[kMaxOpenFiles];

void rememberOpen(TextFile* file) {
  for (TextFile*& slot : openFiles) {
    if (slot == nullptr) {
      slot = file;
      return;
    }
  }
  abort();
}

int fd(const TextFile& file) { return static_cast<int>(file.handle); }

// The process is ending before these files were finished: each goes back to
// the length it had at its open. Safe in a signal handler.
void cutBackUnfinishedFiles() {
  for (TextFile* file : openFiles) {
    if (file != nullptr && file->mode == FileMode::appendAllOrNothing && file->handle >= 0) {
      while (ftruncate(fd(*file), static_cast<off_t>(file->keepLength)) != 0 && errno == EINTR) {
      }
    }
  }
}

void forgetOpen(TextFile* file) {
  for (TextFile*& slot : openFiles) {
    if (slot == file) slot = nullptr;
  }
}

// Writes the whole buffer, in one write unless the system takes less; false
// when the system refused part of it.
bool writeBuffer(TextFile& file) {
  const unsigned char* data = file.buffer;
  size_t length = file.end;
  file.end = 0;
  while (length > 0) {
    ssize_t put = write(fd(file), data, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// Room to put a piece of text in disk form before it joins a buffer.
unsigned char diskForm[2 * 4096 + 8];

// Reads the next block of a file open for reading, ending the data at a
// byte 1Ah. (Carriage returns are dropped as lines are taken out.) False
// when no byte is left.
bool fillTextFile(TextFile& file) {
  file.start = 0;
  file.end = 0;
  while (file.end == 0 && !file.dataEnded) {
    ssize_t got = read(fd(file), file.buffer, kTextFileBufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file.failed = true;
    if (got <= 0) {
      file.dataEnded = true;
      break;
    }
    size_t length = static_cast<size_t>(got);
    if (void* mark = std::memchr(file.buffer, 0x1A, length)) {
      length = static_cast<size_t>(static_cast<unsigned char*>(mark) - file.buffer);
      file.dataEnded = true;
    }
    file.end = length;
  }
  std::memset(file.buffer + file.end, 0, kTextFileSlack);
  return file.end > 0;
}

off_t fileLength(int handle) {
  struct stat status;
  if (fstat(handle, &status) != 0) return -1;
  return status.st_size;
}

// ------------------------------------------------------------- printer

int printerHandle = -1;

}  // namespace

void startPlatform() {
  inputIsTerminal = isatty(STDIN_FILENO) == 1;
  outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  // A write past a file-size limit fails with EFBIG, reported as any other.
  signal(SIGXFSZ, SIG_IGN);
  static constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int signalNumber : kEndingSignals) {
    // A signal ignored by whoever started the program stays ignored.
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    setHandler(signalNumber, onEndingSignal);
  }
  if (inputIsTerminal && tcgetattr(STDIN_FILENO, &savedMode) == 0) {
    haveSavedMode = true;
    setHandler(SIGTSTP, onStopKey);
    setHandler(SIGCONT, onContinue);
  }
}

void clearScreen() {
  if (outputIsTerminal) consoleWrite("\x1b[H\x1b[2J");
}

void consoleWrite(const char* text) { writeAll(STDOUT_FILENO, text, std::strlen(text)); }

int consoleReadKey() {
  if (!haveSavedMode) return nextInputByte();
  keyReadWaiting = 1;
  enterKeyMode();
  int key = nextInputByte();
  if (key == 27) skipEscapeSequence();
  keyReadWaiting = 0;
  restoreTerminal();
  return key;
}

LineStatus consoleReadLine(char* line, size_t capacity, size_t& length) {
  size_t stored = 0;
  bool tooLong = false;
  bool gotAny = false;
  for (;;) {
    int byte = nextInputByte();
    if (byte < 0) break;
    gotAny = true;
    if (byte == '\n') break;
    // A CR right before the LF belongs to the line end. The line is not over
    // before its LF, so looking one byte ahead never waits for more than
    // the line itself.
    if (byte == '\r' && peekInputByte(-1) == '\n') continue;
    if (stored + 1 < capacity) {
      line[stored++] = static_cast<char>(byte);
    } else {
      tooLong = true;
    }
  }
  if (capacity > 0) line[stored] = '\0';
  length = stored;
  if (!gotAny) return LineStatus::endOfInput;
  return tooLong ? LineStatus::tooLong : LineStatus::complete;
}

bool openTextFile(TextFile& file, const char* name, FileMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::read: flags |= O_RDONLY; break;
    // Not held up by a FIFO without a writer; refused below in any case.
    case FileMode::readRegular: flags |= O_RDONLY | O_NONBLOCK; break;
    case FileMode::write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::append:
    case FileMode::appendAllOrNothing:
      flags |= O_RDWR | O_CREAT | O_APPEND;  // read too: see lastByteOfFile
      break;
  }
  int handle;
  do {
    handle = open(name, flags, 0666);
  } while (handle < 0 && errno == EINTR);
  const bool appending = mode == FileMode::append || mode == FileMode::appendAllOrNothing;
  if (handle < 0 && errno == EACCES && appending) {
    // Writable but not readable: append all the same, without a look at
    // the last byte.
    flags = (flags & ~O_RDWR) | O_WRONLY;
    do {
      handle = open(name, flags, 0666);
    } while (handle < 0 && errno == EINTR);
  }
  if (handle < 0) return false;
  struct stat status;
  bool usable = fstat(handle, &status) == 0 && !S_ISDIR(status.st_mode);
  if (usable && mode == FileMode::readRegular) {
    usable = S_ISREG(status.st_mode) && fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK) == 0;
  }
  if (!usable) {
    close(handle);
    return false;
  }
  file.handle = handle;
  file.mode = mode;
  file.failed = false;
  file.dataEnded = false;
  file.start = 0;
  file.end = 0;
  file.keepLength = status.st_size;
  rememberOpen(&file);
  return true;
}

bool readTextLine(TextFile& file, char* line, size_t size) {
  if (size == 0) return false;
  const size_t limit = size - 1;
  size_t stored = 0;
  const unsigned char* from = file.buffer + file.start;
  const unsigned char* stop = file.buffer + file.end;
  while (stored < limit) {
    if (from == stop) {
      bool filled = fillTextFile(file);
      from = file.buffer;
      stop = file.buffer + file.end;
      if (!filled) break;
    }
    // Eight bytes at a time up to the next CR or LF.
    if (stop - from >= 8 && limit - stored >= 8) {
      uint64_t word = byte_words::load(from);
      byte_words::store(line + stored, word);
      uint64_t special = matches(word, '\r') | matches(word, '\n');
      if (special == 0) {
        stored += 8;
        from += 8;
        continue;
      }
      unsigned at = firstMatch(special);
      stored += at;
      from += at;
      // The usual line end, CR LF, in one step.
      if (from[0] == '\r' && stop - from >= 2 && from[1] == '\n') {
        line[stored++] = '\n';
        from += 2;
        break;
      }
    }
    unsigned char byte = *from++;
    if (byte == '\r') continue;
    line[stored++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  file.start = static_cast<size_t>(from - file.buffer);
  line[stored] = '\0';
  return stored > 0 && !file.failed;
}

void writeText(TextFile& file, const char* text, size_t length) {
  constexpr size_t kPiece = 4096;
  const unsigned char* from = reinterpret_cast<const unsigned char*>(text);
  while (length > 0) {
    size_t take = length < kPiece ? length : kPiece;
    size_t converted = toDiskForm(from, take, diskForm);
    if (kTextFileBufferSize - file.end < converted && !writeBuffer(file)) file.failed = true;
    std::memcpy(file.buffer + file.end, diskForm, converted);
    file.end += converted;
    from += take;
    length -= take;
  }
}

void writeText(TextFile& file, const char* text) { writeText(file, text, std::strlen(text)); }

char* reserveTextAfterFlush(TextFile& file, size_t length) {
  if (!writeBuffer(file)) file.failed = true;
  char* space = reinterpret_cast<char*>(file.buffer + file.end);
  file.end += length;
  return space;
}

bool flushTextFile(TextFile& file) {
  if (file.handle < 0) return false;
  if (file.mode != FileMode::read && file.end > 0 && !writeBuffer(file)) file.failed = true;
  return !file.failed;
}

bool commitTextFile(TextFile& file) {
  if (file.handle < 0) return false;
  const off_t before = fileLength(fd(file));
  // One write: a record never reaches the file in two pieces, so nothing
  // written beside it can come between them. A short write is a failure.
  const size_t length = file.end;
  file.end = 0;
  ssize_t put;
  do {
    put = write(fd(file), file.buffer, length);
  } while (put < 0 && errno == EINTR);
  bool written = put == static_cast<ssize_t>(length);
  if (written) {
    int synced;
    do {
      synced = fsync(fd(file));
    } while (synced != 0 && errno == EINTR);
    written = synced == 0;
  }
  if (!written) {
    file.failed = true;
    if (before >= 0) {
      while (ftruncate(fd(file), before) != 0 && errno == EINTR) {
      }
    }
  }
  return !file.failed;
}

namespace {

void cutBack(TextFile& file) {
  if (file.mode != FileMode::appendAllOrNothing) return;
  while (ftruncate(fd(file), static_cast<off_t>(file.keepLength)) != 0 && errno == EINTR) {
  }
}

void releaseFile(TextFile& file) {
  forgetOpen(&file);
  file.handle = -1;
  file.start = file.end = 0;
}

}  // namespace

bool closeTextFile(TextFile& file) {
  if (file.handle < 0) return true;
  bool ok = flushTextFile(file);
  if (!ok) cutBack(file);
  // A failed close may mean lost data; it is not retried (the handle is
  // gone on Linux whatever close says).
  if (close(fd(file)) != 0) ok = false;
  releaseFile(file);
  return ok;
}

void abandonTextFile(TextFile& file) {
  if (file.handle < 0) return;
  cutBack(file);
  close(fd(file));
  releaseFile(file);
}

int lastByteOfFile(TextFile& file) {
  off_t length = fileLength(fd(file));
  if (length <= 0) return -1;
  unsigned char byte;
  if (pread(fd(file), &byte, 1, length - 1) != 1) return -1;
  return byte;
}

bool dropTrailingBytes(TextFile& file, unsigned char byte) {
  off_t length = fileLength(fd(file));
  if (length < 0) {
    file.failed = true;
    return false;
  }
  off_t keep = length;
  unsigned char tail[512];
  while (keep > 0) {
    off_t from = keep > static_cast<off_t>(sizeof tail) ? keep - static_cast<off_t>(sizeof tail) : 0;
    size_t count = static_cast<size_t>(keep - from);
    if (pread(fd(file), tail, count, from) != static_cast<ssize_t>(count)) {
      file.failed = true;
      return false;
    }
    size_t i = count;
    while (i > 0 && tail[i - 1] == byte) --i;
    keep = from + static_cast<off_t>(i);
    if (i > 0) break;
  }
  if (keep == length) return true;
  if (ftruncate(fd(file), keep) != 0) {
    file.failed = true;
    return false;
  }
  // What was cut is gone for good: a cut back must not bring it back.
  if (file.keepLength > keep) file.keepLength = keep;
  return true;
}

PrinterStatus printerWrite(const char* data, size_t length) {
  if (printerHandle < 0) {
    do {
      printerHandle = open("PRN", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (printerHandle < 0 && errno == EINTR);
    if (printerHandle < 0) return PrinterStatus::openFailed;
  }
  while (length > 0) {
    ssize_t put = write(printerHandle, data, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return PrinterStatus::writeFailed;
    data += put;
    length -= static_cast<size_t>(put);
  }
  return PrinterStatus::ok;
}

void endProcess(int status) {
  for (TextFile* file : openFiles) {
    if (file == nullptr) continue;
    if (file->mode == FileMode::appendAllOrNothing) {
      abandonTextFile(*file);  // unfinished: as it was before
    } else {
      closeTextFile(*file);
    }
  }
  restoreTerminal();
  _exit(status);
}
