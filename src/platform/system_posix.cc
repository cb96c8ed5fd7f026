// The system calls for POSIX systems. Every call that can be interrupted is
// retried by `retried`; every loop of writes is writeAll.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/key_decoder.h"
#include "platform/system.h"

namespace sys {

const char* const kPrinterName = "PRN";

namespace {

// Calls `call` again for as long as a signal interrupts it.
template <typename Call>
auto retried(Call call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

int fd(Handle handle) { return static_cast<int>(handle); }

// ------------------------------------------------------------ terminal

bool inputTerminal = false;
bool outputTerminal = false;
bool cursorControl = true;  // TERM names a terminal that takes cursor movements
bool haveSavedMode = false;
struct termios savedMode;
struct termios programMode;
// Whether the program's mode is the one to be in: for the whole run, or
// only while a key is read where the terminal has no cursor control. A
// continue after a stop sets it again when it is.
volatile sig_atomic_t inProgramMode = 0;
// Set when the program was continued after a stop: the screen is to be put
// back at the next read.
volatile sig_atomic_t continuedFlag = 0;
// Set on SIGWINCH: the line in progress is to be drawn again at the new size.
volatile sig_atomic_t resizedFlag = 0;
// The cursor's place as the console last left it, for the ways out.
volatile sig_atomic_t cursorAtRowStart = 1;
// A signal that a waiting key read must notice writes a byte here, so that
// the wait ends even when the signal comes just before it begins.
int wakeReader = -1;
int wakeWriter = -1;

void enterProgramMode() {
  inProgramMode = 1;
  if (haveSavedMode) tcsetattr(STDIN_FILENO, TCSANOW, &programMode);
}

void restoreTerminal() {
  if (haveSavedMode) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void leaveProgramMode() {
  inProgramMode = 0;
  restoreTerminal();
}

// On the way out: the shell's prompt starts on a row of its own.
void endRowOnTheWayOut() {
  if (outputTerminal && !cursorAtRowStart) {
    ssize_t ignored = write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
  }
}

void wakeKeyReader() {
  if (wakeWriter >= 0) {
    ssize_t ignored = write(wakeWriter, "", 1);
    (void)ignored;
  }
}

// Whether TERM names a terminal that shows escape sequences as text.
bool lacksCursorControl(const char* term) {
  if (term == nullptr || term[0] == '\0') return true;
  for (const char* name : {"dumb", "emacs", "cons25"}) {
    if (std::strcmp(term, name) == 0) return true;
  }
  return false;
}

// A descriptor above the standard three, close-on-exec and not blocking.
int spareDescriptor(int handle) {
  if (handle < 0) return -1;
  int moved = fcntl(handle, F_DUPFD_CLOEXEC, 3);
  close(handle);
  if (moved >= 0) fcntl(moved, F_SETFL, fcntl(moved, F_GETFL) | O_NONBLOCK);
  return moved;
}

void cutBackGuardedFiles() {
  for (GuardedFile& guard : guardedFiles) {
    if (guard.used) retried([&] { return ftruncate(fd(guard.handle), static_cast<off_t>(guard.length)); });
  }
}

// -------------------------------------------------------------- signals

void setHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

void onEndingSignal(int signalNumber) {
  cutBackGuardedFiles();
  restoreTerminal();
  endRowOnTheWayOut();
  // Die of the same signal, so the parent sees how the program ended.
  setHandler(signalNumber, SIG_DFL, 0);
  raise(signalNumber);  // delivered as the handler returns
}

void onContinue(int) {
  int savedErrno = errno;
  if (inProgramMode) enterProgramMode();
  continuedFlag = 1;
  wakeKeyReader();
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  resizedFlag = 1;
  wakeKeyReader();
  errno = savedErrno;
}

void onStopKey(int) {
  int savedErrno = errno;
  restoreTerminal();
  setHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t stopOnly;
  sigemptyset(&stopOnly);
  sigaddset(&stopOnly, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stopOnly, nullptr);
  setHandler(SIGTSTP, onStopKey, 0);
  if (inProgramMode) enterProgramMode();
  continuedFlag = 1;
  wakeKeyReader();
  errno = savedErrno;
}

// ------------------------------------------------------- terminal keys

KeyDecoder decoder;
unsigned char keyBytes[256];
size_t keyStart = 0;
size_t keyEnd = 0;

enum class Wait { got, timedOut, interrupted, ended };

// Waits up to `timeoutMs` (-1: for ever) for the terminal's next bytes, or
// for a signal that the reader must notice.
Wait fillKeyBytes(int timeoutMs) {
  struct pollfd wanted[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeReader, POLLIN, 0}};
  int ready = poll(wanted, wakeReader >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? Wait::interrupted : Wait::ended;
  if (ready == 0) return Wait::timedOut;
  if (wakeReader >= 0 && (wanted[1].revents & POLLIN) != 0) {
    char drained[16];
    while (read(wakeReader, drained, sizeof drained) > 0) {
    }
    return Wait::interrupted;
  }
  ssize_t got = read(STDIN_FILENO, keyBytes, sizeof keyBytes);
  if (got < 0) return errno == EINTR || errno == EAGAIN ? Wait::interrupted : Wait::ended;
  if (got == 0) return Wait::ended;
  keyStart = 0;
  keyEnd = static_cast<size_t>(got);
  return Wait::got;
}

}  // namespace

void start(bool keyboard) {
  inputTerminal = isatty(STDIN_FILENO) == 1;
  outputTerminal = isatty(STDOUT_FILENO) == 1;
  cursorControl = !lacksCursorControl(getenv("TERM"));
  // A write past a file-size limit fails with EFBIG, reported as any other.
  signal(SIGXFSZ, SIG_IGN);
  static constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int signalNumber : kEndingSignals) {
    // A signal ignored by whoever started the program stays ignored.
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    setHandler(signalNumber, onEndingSignal, SA_RESTART);
  }
  // A fault gives the terminal back too, then ends the program as it would.
  static constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int signalNumber : kFaultSignals) setHandler(signalNumber, onEndingSignal, SA_RESTART);
  if (keyboard && inputTerminal && tcgetattr(STDIN_FILENO, &savedMode) == 0) {
    haveSavedMode = true;
    // Nothing is echoed and no line is gathered by the terminal: the program
    // echoes each key as it reads it. CR comes as it is typed, for the key
    // decoder to make CR, LF and CR LF one Enter each. The signal keys and
    // the output processing stay as they were.
    programMode = savedMode;
    programMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    programMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    programMode.c_cc[VMIN] = 1;
    programMode.c_cc[VTIME] = 0;
    int wake[2];
    if (pipe(wake) == 0) {
      wakeReader = spareDescriptor(wake[0]);
      wakeWriter = spareDescriptor(wake[1]);
    }
    setHandler(SIGTSTP, onStopKey, 0);
    setHandler(SIGCONT, onContinue, 0);  // no restart: a waiting read notices
    setHandler(SIGWINCH, onResize, SA_RESTART);
    // Where the terminal has no cursor control, lines are its own to read:
    // the program's mode is taken only while a key is read.
    if (cursorControl) enterProgramMode();
  }
}

bool inputIsTerminal() { return haveSavedMode; }
bool outputIsTerminal() { return outputTerminal; }

void exitNow(int status) {
  restoreTerminal();
  endRowOnTheWayOut();
  _exit(status);
}

Handle openFile(const char* name, FileMode mode, int64_t& length) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::read: flags |= O_RDONLY; break;
    // Not held up by a FIFO without a writer; refused below in any case.
    case FileMode::readRegular: flags |= O_RDONLY | O_NONBLOCK; break;
    case FileMode::write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::append:
    case FileMode::appendAllOrNothing: flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  int handle = retried([&] { return open(name, flags, 0666); });
  if (handle < 0 && errno == EACCES && (flags & O_RDWR) != 0) {
    // Writable but not readable: append all the same, without a look at
    // the last byte.
    flags = (flags & ~O_RDWR) | O_WRONLY;
    handle = retried([&] { return open(name, flags, 0666); });
  }
  if (handle < 0) return kNoHandle;
  struct stat status;
  bool usable = fstat(handle, &status) == 0 && !S_ISDIR(status.st_mode);
  if (usable && mode == FileMode::readRegular) {
    usable = S_ISREG(status.st_mode) && fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK) == 0;
  }
  if (!usable) {
    close(handle);
    return kNoHandle;
  }
  length = status.st_size;
  return handle;
}

int64_t readSome(Handle handle, void* buffer, size_t size) {
  return retried([&] { return read(fd(handle), buffer, size); });
}

bool writeAll(Handle handle, const void* data, size_t length) {
  const char* from = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t put = retried([&] { return write(fd(handle), from, length); });
    if (put <= 0) return false;
    from += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

bool writeOnce(Handle handle, const void* data, size_t length) {
  return retried([&] { return write(fd(handle), data, length); }) == static_cast<ssize_t>(length);
}

bool syncFile(Handle handle) { return retried([&] { return fsync(fd(handle)); }) == 0; }

bool truncateFile(Handle handle, int64_t length) {
  return retried([&] { return ftruncate(fd(handle), static_cast<off_t>(length)); }) == 0;
}

int64_t fileSize(Handle handle) {
  struct stat status;
  if (fstat(fd(handle), &status) != 0) return -1;
  return status.st_size;
}

bool readAt(Handle handle, void* buffer, size_t size, int64_t offset) {
  return retried([&] { return pread(fd(handle), buffer, size, static_cast<off_t>(offset)); }) ==
         static_cast<ssize_t>(size);
}

// A failed close may mean lost data; it is not retried (the handle is gone
// on Linux whatever close says).
bool closeFile(Handle handle) { return close(fd(handle)) == 0; }

bool renameFile(const char* from, const char* to) { return rename(from, to) == 0; }

void deleteFile(const char* name) { unlink(name); }

int64_t readInput(void* buffer, size_t size) {
  // First what a key read took from the terminal after its key, as the
  // terminal's own mode would have delivered it.
  unsigned char* into = static_cast<unsigned char*>(buffer);
  size_t taken = 0;
  while (taken < size && keyStart < keyEnd) {
    unsigned char byte = keyBytes[keyStart++];
    const tcflag_t input = haveSavedMode ? savedMode.c_iflag : 0;
    if (byte == '\r' && (input & IGNCR) != 0) continue;
    if (byte == '\r' && (input & ICRNL) != 0) {
      byte = '\n';
    } else if (byte == '\n' && (input & INLCR) != 0) {
      byte = '\r';
    }
    into[taken++] = byte;
  }
  if (taken > 0) return static_cast<int64_t>(taken);
  ssize_t got = retried([&] { return read(STDIN_FILENO, buffer, size); });
  return got < 0 ? 0 : got;
}

namespace {

Key keyOfKind(KeyKind kind) {
  Key key;
  key.kind = kind;
  return key;
}

Key nextTerminalKey() {
  for (;;) {
    if (continuedFlag) {
      continuedFlag = 0;
      return keyOfKind(KeyKind::continued);
    }
    if (resizedFlag) {
      resizedFlag = 0;
      return keyOfKind(KeyKind::resized);
    }
    Key key;
    if (takeKey(decoder, key, false)) return key;
    if (keyStart == keyEnd) {
      switch (fillKeyBytes(keyPending(decoder) ? kKeySequenceWaitMs : -1)) {
        case Wait::got: break;
        case Wait::interrupted: continue;
        case Wait::timedOut:
          takeKey(decoder, key, true);
          return key;
        case Wait::ended:
          if (takeKey(decoder, key, true)) return key;
          return Key{};  // inputEnded
      }
    }
    feedKeyByte(decoder, keyBytes[keyStart++]);
  }
}

// Where the terminal has no cursor control it often sends a whole line at
// once (an editor's shell buffer sends "1" and Enter together): what came
// in with the key, up to and with its Enter, is no key of its own. What
// follows that Enter stays for the reads after.
void dropRestOfLine() {
  // An unfinished key held by the decoder came in with the key too.
  if (keyStart >= decoder.count) {
    keyStart -= decoder.count;
    decoder.count = 0;
  }
  bool afterCarriageReturn = decoder.afterCarriageReturn;
  decoder.afterCarriageReturn = false;
  if (keyStart < keyEnd && continuesEnter(afterCarriageReturn, keyBytes[keyStart])) ++keyStart;  // the key's own CR LF
  for (size_t at = keyStart; at < keyEnd; ++at) {
    if (keyBytes[at] != '\r' && keyBytes[at] != '\n') continue;
    size_t end = at + 1;
    if (keyBytes[at] == '\r' && end < keyEnd && keyBytes[end] == '\n') ++end;
    keyStart = end;
    return;
  }
}

}  // namespace

Key readTerminalKey() {
  if (cursorControl) return nextTerminalKey();
  enterProgramMode();
  Key key = nextTerminalKey();
  switch (key.kind) {
    case KeyKind::continued:
    case KeyKind::resized:
    case KeyKind::inputEnded: break;
    default: dropRestOfLine(); break;
  }
  leaveProgramMode();
  return key;
}

bool terminalMovesCursor() { return cursorControl; }

void writeOutput(const char* data, size_t length) { writeAll(STDOUT_FILENO, data, length); }

void writeError(const char* data, size_t length) { writeAll(STDERR_FILENO, data, length); }

void writeEcho(const char* data, size_t length) { writeAll(outputTerminal ? STDOUT_FILENO : STDIN_FILENO, data, length); }

void clearScreen() {
  if (!outputTerminal) return;
  if (cursorControl) {
    writeOutput("\x1b[H\x1b[2J", 7);
  } else {
    writeOutput("\n", 1);
  }
}

void setCursorAtRowStart(bool atRowStart) { cursorAtRowStart = atRowStart ? 1 : 0; }

size_t terminalColumns() {
  struct winsize size;
  for (int handle : {STDOUT_FILENO, STDIN_FILENO}) {
    if (ioctl(handle, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  }
  return 80;
}

size_t terminalRows() {
  struct winsize size;
  for (int handle : {STDOUT_FILENO, STDIN_FILENO}) {
    if (ioctl(handle, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  }
  return 24;
}

}  // namespace sys

// The arguments come as the bytes they were typed in.
void programArguments(int&, char**&) {}
