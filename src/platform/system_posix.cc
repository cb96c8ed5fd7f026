// The system calls for POSIX systems. Every call that can be interrupted is
// retried by `retried`; every loop of writes is writeAll.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "platform/system.h"

namespace sys {

const char* const kPrinterName = "PRN";
const char* const kHelpWord = nullptr;
const char* const kSystemName = "POSIX";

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
struct termios rawMode;
// Whether raw mode is the one to be in: for the whole run, or
// only while a key is read where the terminal has no cursor control. A
// continue after a stop sets it again when it is.
volatile sig_atomic_t inRawMode = 0;
// Set when the program was continued after a stop: the screen is to be put
// back at the next read.
volatile sig_atomic_t continuedFlag = 0;
// Set on SIGWINCH: the line in progress is to be drawn again at the new size.
volatile sig_atomic_t resizedFlag = 0;
// The cursor's place as the console last left it, for the exit paths.
volatile sig_atomic_t cursorAtRowStart = 1;
// A signal that a waiting key read must notice writes a byte here, so that
// the wait ends even when the signal comes just before it begins.
int wakeReader = -1;
int wakeWriter = -1;

void enterRawMode() {
  inRawMode = 1;
  if (haveSavedMode) tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
}

void restoreTerminal() {
  if (haveSavedMode) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void leaveRawMode() {
  inRawMode = 0;
  restoreTerminal();
}

// On every exit path: the shell's prompt starts on a row of its own.
void endRowOnExit() {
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
  const int flags = moved >= 0 ? fcntl(moved, F_GETFL) : -1;
  if (flags != -1) fcntl(moved, F_SETFL, flags | O_NONBLOCK);
  return moved;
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

// The signals whose default is to end the process, other than the faults:
// each has the exit handler. SIGXFSZ is not among them: it is ignored, so that
// a write beyond a file-size limit fails as any other does.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
// The faults: they have the exit handler too, whoever ignored them.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The ending signals that blockSignals keeps back (the faults cannot wait).
sigset_t endingSignals;
sigset_t maskBeforeBlock;
bool signalsBlocked = false;  // true while blockSignals keeps them back

void onEndingSignal(int signalNumber) {
  rollBackRegisteredFiles();
  restoreTerminal();
  endRowOnExit();
  // Die of the same signal, so the parent sees how the program ended.
  setHandler(signalNumber, SIG_DFL, 0);
  raise(signalNumber);  // delivered as the handler returns
}

// Installs the exit handler for `signalNumber`, unless whoever started the
// program ignored it (`always`: whatever was done with it).
void catchSignal(int signalNumber, bool always) {
  struct sigaction current;
  if (sigaction(signalNumber, nullptr, &current) != 0) return;  // no such signal here
  if (!always && current.sa_handler == SIG_IGN) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onEndingSignal;
  sigfillset(&action.sa_mask);  // one exit path at a time
  action.sa_flags = SA_RESTART;
  if (sigaction(signalNumber, &action, nullptr) == 0 && !always) sigaddset(&endingSignals, signalNumber);
}

// A standard descriptor that is closed gets the null device: a file opened
// later would take its number, and the program's messages and prompts would
// go into that file.
void openClosedStandardDescriptors() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    int null = open("/dev/null", handle == STDIN_FILENO ? O_RDONLY : O_WRONLY);  // the lowest free number: this one
    if (null >= 0 && null != handle) {
      dup2(null, handle);
      close(null);
    }
  }
}

void onContinue(int) {
  int savedErrno = errno;
  if (inRawMode) enterRawMode();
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
  if (inRawMode) enterRawMode();
  continuedFlag = 1;
  wakeKeyReader();
  errno = savedErrno;
}

}  // namespace

void start(bool keyboard) {
  openClosedStandardDescriptors();
  inputTerminal = isatty(STDIN_FILENO) == 1;
  outputTerminal = isatty(STDOUT_FILENO) == 1;
  cursorControl = !lacksCursorControl(getenv("TERM"));
  // A write past a file-size limit fails with EFBIG, reported as any other.
  signal(SIGXFSZ, SIG_IGN);
  sigemptyset(&endingSignals);
  for (int signalNumber : kEndingSignals) catchSignal(signalNumber, false);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) catchSignal(signalNumber, false);
#endif
  for (int signalNumber : kFaultSignals) catchSignal(signalNumber, true);
  if (keyboard && inputTerminal && tcgetattr(STDIN_FILENO, &savedMode) == 0) {
    haveSavedMode = true;
    // Nothing is echoed and no line is gathered by the terminal: the program
    // echoes each key as it reads it. CR comes as it is typed, for the key
    // decoder to make CR, LF and CR LF one Enter each. The signal keys and
    // the output processing stay as they were.
    rawMode = savedMode;
    rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    rawMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;
    int wake[2];
    if (pipe(wake) == 0) {
      wakeReader = spareDescriptor(wake[0]);
      wakeWriter = spareDescriptor(wake[1]);
    }
    setHandler(SIGTSTP, onStopKey, 0);
    setHandler(SIGCONT, onContinue, 0);  // no restart: a waiting read notices
    setHandler(SIGWINCH, onResize, SA_RESTART);
    // Where the terminal has no cursor control, lines are its own to read:
    // raw mode is taken only while a key is read.
    if (cursorControl) enterRawMode();
  }
}

bool inputIsTerminal() { return haveSavedMode; }
bool outputIsTerminal() { return outputTerminal; }

// A terminal's window outlives the program: nothing to hold.
void holdWindowOpen() {}

void exitNow(int status) {
  restoreTerminal();
  endRowOnExit();
  _exit(status);
}

void blockSignals() {
  sigprocmask(SIG_BLOCK, &endingSignals, &maskBeforeBlock);
  signalsBlocked = true;
}

void unblockSignals() {
  signalsBlocked = false;
  sigprocmask(SIG_SETMASK, &maskBeforeBlock, nullptr);
}

int lastError() { return errno; }

const char* errorText(int error) { return strerror(error); }

namespace {

// Opens a file with `flags`, created when missing if `create`; then, when
// `regularOnly`, refuses anything but a regular file. Without O_NONBLOCK
// afterwards, unless `staysNonBlocking`.
int openWith(const char* name, int flags, bool create, bool regularOnly, Opened& opened,
             bool staysNonBlocking = false) {
  flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int handle = -1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    handle = retried([&] { return open(name, flags, 0666); });
    if (handle >= 0) break;
    if (errno == EACCES && (flags & O_ACCMODE) == O_RDWR) {
      // Writable but not readable: append all the same, without a look at
      // the last byte.
      flags = (flags & ~O_ACCMODE) | O_WRONLY;
      opened.writeOnly = true;
    } else if (errno == ENOENT && create && (flags & O_CREAT) == 0) {
      // Made new, so that the program knows it made it.
      flags |= O_CREAT | O_EXCL;
      opened.created = true;
    } else if (errno == EEXIST && opened.created) {
      // A link to a file that is not there: the file is made where it points,
      // as it always was.
      flags &= ~O_EXCL;
      opened.created = false;
    } else {
      break;
    }
  }
  if (handle < 0) {
    opened.error = errno;
    opened.created = false;
    return -1;
  }
  // A file made new here is removed again whatever fails from now on.
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) opened.created = true;
  struct stat status;
  int error = 0;
  if (fstat(handle, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (regularOnly && !S_ISREG(status.st_mode)) {
    error = kNotRegularFile;
  } else if (!staysNonBlocking) {
    // A failure to read the flags is its own: -1 fed to F_SETFL would only
    // say "Invalid argument".
    const int flags = fcntl(handle, F_GETFL);
    if (flags == -1 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(handle);
    if (opened.created) unlink(name);
    opened.error = error;
    opened.created = false;
    return -1;
  }
  opened.length = status.st_size;
  return handle;
}

// The link the rule refused last; its owner's name is looked up only when
// it is asked for (a signal handler may follow links, but may not call
// getpwuid).
RefusedLink refused;
uid_t refusedOwner = 0;

// The user's name for `owner`, or "uid N".
void putUserName(uid_t owner, char* out, size_t size) {
  if (const struct passwd* user = getpwuid(owner); user != nullptr && std::strlen(user->pw_name) < size) {
    std::strcpy(out, user->pw_name);
    return;
  }
  std::snprintf(out, size, "uid %lu", static_cast<unsigned long>(owner));
}

// The folder part of `path`, with its last slash ("dir/"), or nothing.
size_t folderLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path + 1);
}

// The folder that holds `path`, in `folder` of kPathRoom bytes.
void folderOf(const char* path, char* folder) {
  const size_t length = folderLength(path);
  if (length == 0) {
    std::strcpy(folder, ".");
  } else {
    std::memcpy(folder, path, length);
    folder[length] = '\0';
  }
}

// Whether a link owned by `owner`, at `link`, may be followed: the user's
// own, or, for a user other than root, one the owner of its folder made (a
// stricter form of Linux's protected_symlinks, which holds in every folder).
bool trusts(uid_t owner, const char* link) {
  const uid_t user = geteuid();
  if (owner == user) return true;
  if (user == 0) return false;
  char folder[kPathRoom];
  folderOf(link, folder);
  struct stat status;
  return stat(folder, &status) == 0 && status.st_uid == owner;
}

// Opens the file `path` (no link: followTrusted gave it) in `mode`.
int openPath(const char* path, FileMode mode, Opened& opened) {
  int handle = -1;
  switch (mode) {
    case FileMode::read: handle = openWith(path, O_RDONLY | O_NOFOLLOW, false, true, opened); break;
    case FileMode::write:
      // Emptied only once it is known to be a regular file.
      handle = openWith(path, O_WRONLY | O_NOFOLLOW, true, true, opened);
      if (handle >= 0 && opened.length > 0 && retried([&] { return ftruncate(handle, 0); }) != 0) {
        opened.error = errno;
        close(handle);
        return -1;
      }
      opened.length = 0;
      break;
    case FileMode::append:
    case FileMode::appendAllOrNothing:
      handle = openWith(path, O_RDWR | O_APPEND | O_NOFOLLOW, true, true, opened);
      break;
    case FileMode::temporary:
      handle = openWith(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, false, true, opened);
      opened.created = handle >= 0;
      break;
  }
  return handle;
}

}  // namespace

int followTrusted(const char* name, char* path) {
  if (std::strlen(name) >= kPathRoom) return ENAMETOOLONG;
  std::strcpy(path, name);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat before;
    // No link, or nothing there: the file is opened (or made) as it is.
    if (lstat(path, &before) != 0 || !S_ISLNK(before.st_mode)) return 0;
    char target[kPathRoom];
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length < 0) return errno == EINVAL || errno == ENOENT ? 0 : errno;
    if (static_cast<size_t>(length) >= sizeof target - 1) return ENAMETOOLONG;
    target[length] = '\0';
    // What was read is the link that was looked at: one put in its place
    // between the two is looked at again.
    struct stat after;
    if (lstat(path, &after) != 0 || after.st_ino != before.st_ino || after.st_dev != before.st_dev) continue;
    if (!trusts(before.st_uid, path)) {
      std::strcpy(refused.link, path);
      std::strcpy(refused.target, target);
      refused.isName = hop == 0 || std::strcmp(path, name) == 0;
      refusedOwner = before.st_uid;
      return kUntrustedLink;
    }
    // A relative link is read from the folder of the link.
    const size_t folder = target[0] == '/' ? 0 : folderLength(path);
    if (folder + static_cast<size_t>(length) >= kPathRoom) return ENAMETOOLONG;
    std::memmove(path + folder, target, static_cast<size_t>(length) + 1);
  }
  return ELOOP;
}

const RefusedLink& refusedLink() {
  putUserName(refusedOwner, refused.owner, sizeof refused.owner);
  return refused;
}

// Opens `name` by the link rule: its links followed (followTrusted) to
// `path`, which `open(path)` opens without following one. A link put where
// the file was, between the look and the open, is refused by the open
// (ELOOP): the names are looked at again. A descriptor, or -1.
template <typename Open>
int openTrusted(const char* name, char (&path)[kPathRoom], Opened& opened, Open&& open) {
  int handle = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    opened = Opened{};
    if (const int error = followTrusted(name, path); error != 0) {
      opened.error = error;
      return -1;
    }
    handle = open(path);
    if (handle >= 0 || opened.error != ELOOP) break;
  }
  return handle;
}

Handle openFile(const char* name, FileMode mode, Opened& opened) {
  opened = Opened{};
  if (mode == FileMode::temporary) {
    const int handle = openPath(name, mode, opened);
    return handle < 0 ? kNoHandle : handle;
  }
  char path[kPathRoom];
  const int handle = openTrusted(name, path, opened, [&](const char* at) { return openPath(at, mode, opened); });
  return handle < 0 ? kNoHandle : handle;
}

// Write-only, so that the program is never a FIFO's reader itself; kept
// without waiting, for writeStream's patience; links by the link rule.
Handle openStream(const char* name, Opened& opened) {
  opened = Opened{};
  char path[kPathRoom];
  const int handle = openTrusted(name, path, opened, [&](const char* at) {
    return openWith(at, O_WRONLY | O_APPEND | O_NOFOLLOW, true, false, opened, true);
  });
  if (handle >= 0) return handle;
  struct stat status;
  // A FIFO opened without waiting fails with ENXIO when nobody reads it.
  if (opened.error == ENXIO && stat(path, &status) == 0 && S_ISFIFO(status.st_mode)) opened.error = kNoReader;
  return kNoHandle;
}

bool writeStream(Handle handle, const void* data, size_t length, int patienceMs, int& error) {
  const char* from = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t put = retried([&] { return write(fd(handle), from, length); });
    if (put > 0) {
      from += put;
      length -= static_cast<size_t>(put);
      continue;
    }
    if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      error = put == 0 ? EIO : errno;
      return false;
    }
    // Full: wait until it takes more, for as long as the patience lasts
    // (a signal that interrupts the wait takes none of it).
    struct timespec now, until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += patienceMs / 1000;
    until.tv_nsec += static_cast<long>(patienceMs % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    for (;;) {
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long long left = (until.tv_sec - now.tv_sec) * 1000LL + (until.tv_nsec - now.tv_nsec) / 1000000L;
      if (left <= 0) {
        error = kStalled;
        return false;
      }
      struct pollfd wanted = {fd(handle), POLLOUT, 0};
      const int ready = poll(&wanted, 1, static_cast<int>(left));
      if (ready > 0) break;  // room, or an error that the next write tells
      if (ready < 0 && errno != EINTR) {
        error = errno;
        return false;
      }
    }
  }
  return true;
}

int64_t readSome(Handle handle, void* buffer, size_t size) {
  return retried([&] { return read(fd(handle), buffer, size); });
}

// O_APPEND puts an appended file's every write at its end.
bool writeAll(Handle handle, const void* data, size_t length, WriteAt) {
  const char* from = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t put = retried([&] { return write(fd(handle), from, length); });
    if (put == 0) errno = EIO;  // no room, and no word from the system why
    if (put <= 0) return false;
    from += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

bool writeOnce(Handle handle, const void* data, size_t length, WriteAt) {
  const ssize_t put = retried([&] { return write(fd(handle), data, length); });
  if (put == static_cast<ssize_t>(length)) return true;
  if (put >= 0) {
    // A short write says nothing of why: the rest, which the caller takes
    // off again with what was written, makes the system say it.
    const ssize_t rest = retried([&] { return write(fd(handle), static_cast<const char*>(data) + put, length - put); });
    if (rest >= 0) errno = EIO;
  }
  return false;
}

bool syncFile(Handle handle) {
  return retried([&] { return fsync(fd(handle)); }) == 0;
}

// Linux starts the write-out of the file's dirty pages; its failure, if
// any, is the next fsync's (the system keeps a write-back's error for it).
void startWriteBack(Handle handle) {
#ifdef SYNC_FILE_RANGE_WRITE
  const int savedErrno = errno;
  sync_file_range(fd(handle), 0, 0, SYNC_FILE_RANGE_WRITE);
  errno = savedErrno;
#else
  (void)handle;
#endif
}

bool truncateFile(Handle handle, int64_t length) {
  return retried([&] { return ftruncate(fd(handle), static_cast<off_t>(length)); }) == 0;
}

int64_t fileSize(Handle handle) {
  struct stat status;
  if (fstat(fd(handle), &status) != 0) return -1;
  return status.st_size;
}

bool identityOf(Handle handle, FileIdentity& identity) {
  struct stat status;
  if (fstat(fd(handle), &status) != 0) return false;
  identity.volume = static_cast<uint64_t>(status.st_dev);
  identity.index = static_cast<uint64_t>(status.st_ino);
  return true;
}

bool identityOfName(const char* name, FileIdentity& identity) {
  struct stat status;
  if (stat(name, &status) != 0) return false;
  identity.volume = static_cast<uint64_t>(status.st_dev);
  identity.index = static_cast<uint64_t>(status.st_ino);
  return true;
}

bool isSameAsName(Handle handle, const char* name) {
  struct stat open, named;
  return fstat(fd(handle), &open) == 0 && lstat(name, &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

int64_t readSomeAt(Handle handle, void* buffer, size_t size, int64_t offset) {
  return retried([&] { return pread(fd(handle), buffer, size, static_cast<off_t>(offset)); });
}

bool readAt(Handle handle, void* buffer, size_t size, int64_t offset) {
  return retried([&] { return pread(fd(handle), buffer, size, static_cast<off_t>(offset)); }) ==
         static_cast<ssize_t>(size);
}

// A failed close may mean lost data; it is not retried (the handle is gone
// on Linux whatever close says).
bool closeFile(Handle handle) { return close(fd(handle)) == 0; }

bool renameFile(const char* from, const char* to) { return rename(from, to) == 0; }

bool deleteFile(const char* name) { return unlink(name) == 0; }

Handle openToTruncate(const char* name, Opened& opened) {
  char path[kPathRoom];
  if (const int error = followTrusted(name, path); error != 0) {
    opened.error = error;
    return kNoHandle;
  }
  return openWith(path, O_WRONLY | O_APPEND | O_NOFOLLOW, false, true, opened);
}

bool syncFolder(const char* path) {
  int folder = retried([&] { return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0) return false;
  // A file system that cannot sync a folder (EINVAL) makes its entries
  // durable its own way.
  bool synced = retried([&] { return fsync(folder); }) == 0 || errno == EINVAL;
  int savedErrno = errno;
  close(folder);
  errno = savedErrno;
  return synced;
}

bool enterFolder(const char* path) {
  return retried([&] { return chdir(path); }) == 0;
}

int replaceable(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  return S_ISREG(status.st_mode) ? 0 : kNotRegularFile;
}

bool nameExists(const char* name) {
  struct stat status;
  return lstat(name, &status) == 0 || errno != ENOENT;
}

bool copyPermissions(Handle handle, const char* like) {
  struct stat status;
  if (stat(like, &status) != 0) return errno == ENOENT;
  return fchmod(fd(handle), status.st_mode & 07777) == 0;
}

Handle openLockFile(const char* name, bool exclusive, int& error) {
  Opened opened;
  int handle = openWith(name, O_RDWR | O_CREAT | O_NOFOLLOW, false, true, opened);
  const int refused = opened.error;
  if (handle < 0 && !exclusive && (refused == EACCES || refused == EPERM || refused == EROFS)) {
    opened = Opened{};
    handle = openWith(name, O_RDONLY | O_NOFOLLOW, false, true, opened);
    if (handle < 0 && opened.error == ENOENT) opened.error = refused;  // it could not be made
  }
  // O_NOFOLLOW refuses a link with ELOOP: it is no lock file of its own.
  error = handle >= 0 ? 0 : opened.error == ELOOP ? kNotRegularFile : opened.error;
  return handle < 0 ? kNoHandle : handle;
}

LockResult lockFile(Handle handle, bool exclusive, bool wait, int64_t at) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(at);
  lock.l_len = 1;
  if (retried([&] { return fcntl(fd(handle), wait ? F_SETLKW : F_SETLK, &lock); }) == 0) return LockResult::taken;
  return !wait && (errno == EACCES || errno == EAGAIN) ? LockResult::busy : LockResult::failed;
}

void unlockFile(Handle handle, int64_t at) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(at);
  lock.l_len = 1;
  fcntl(fd(handle), F_SETLK, &lock);
}

FolderEntry lookAt(const char* name, Handle& handle) {
  handle = kNoHandle;
  FolderEntry entry;
  struct stat status;
  if (lstat(name, &status) != 0) {
    entry.error = errno;
    if (errno != ENOENT) entry.kind = EntryKind::other;
    return entry;
  }
  entry.kind = S_ISREG(status.st_mode)   ? EntryKind::regular
               : S_ISLNK(status.st_mode) ? EntryKind::link
               : S_ISDIR(status.st_mode) ? EntryKind::directory
                                         : EntryKind::other;
  entry.ours = status.st_uid == geteuid();
  putUserName(status.st_uid, entry.owner, sizeof entry.owner);
  if (entry.kind != EntryKind::regular) return entry;
  const int opened = retried([&] { return open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (opened < 0) {
    entry.error = errno;
    return entry;
  }
  // The file opened is the one looked at, not one put in its place.
  struct stat now;
  if (fstat(opened, &now) != 0 || now.st_ino != status.st_ino || now.st_dev != status.st_dev) {
    close(opened);
    entry.error = EAGAIN;
    return entry;
  }
  handle = opened;
  return entry;
}

void folderOwnerOf(const char* path, char* out, size_t size) {
  char folder[kPathRoom];
  folderOf(path, folder);
  struct stat status;
  if (stat(folder, &status) != 0) {
    std::snprintf(out, size, "?");
    return;
  }
  putUserName(status.st_uid, out, size);
}

int removeEntry(const char* name, EntryKind kind) {
  const int removed = kind == EntryKind::directory ? rmdir(name) : unlink(name);
  return removed == 0 ? 0 : errno;
}

int64_t processId() { return getpid(); }

void pause(int milliseconds) {
  struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int64_t readInput(void* buffer, size_t size) {
  return retried([&] { return read(STDIN_FILENO, buffer, size); });
}

TerminalNews terminalNews() {
  if (continuedFlag) {
    continuedFlag = 0;
    return TerminalNews::continued;
  }
  if (resizedFlag) {
    resizedFlag = 0;
    return TerminalNews::resized;
  }
  return TerminalNews::none;
}

TerminalInput readTerminal(unsigned char* into, size_t size, size_t& got, KeyEvent&, int timeoutMs) {
  got = 0;
  // The wake pipe too: a signal that came just before the wait ends it.
  struct pollfd wanted[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeReader, POLLIN, 0}};
  int ready = poll(wanted, wakeReader >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? TerminalInput::interrupted : TerminalInput::ended;
  if (ready == 0) return TerminalInput::timedOut;
  if (wakeReader >= 0 && (wanted[1].revents & POLLIN) != 0) {
    char drained[16];
    while (read(wakeReader, drained, sizeof drained) > 0) {
    }
    return TerminalInput::interrupted;
  }
  ssize_t count = read(STDIN_FILENO, into, size);
  if (count < 0) return errno == EINTR || errno == EAGAIN ? TerminalInput::interrupted : TerminalInput::ended;
  if (count == 0) return TerminalInput::ended;
  got = static_cast<size_t>(count);
  return TerminalInput::bytes;
}

void startKeyRead() {
  if (!cursorControl && haveSavedMode) enterRawMode();
}

void endKeyRead() {
  if (!cursorControl && haveSavedMode) leaveRawMode();
}

int asLineModeByte(unsigned char byte) {
  const tcflag_t input = haveSavedMode ? savedMode.c_iflag : 0;
  if (byte == '\r' && (input & IGNCR) != 0) return -1;
  if (byte == '\r' && (input & ICRNL) != 0) return '\n';
  if (byte == '\n' && (input & INLCR) != 0) return '\r';
  return byte;
}

bool terminalMovesCursor() { return cursorControl; }

namespace {

// A write to the console and the cursor's place after it, as one step.
bool writeToConsole(int handle, const char* data, size_t length, RowAfter after) {
  const bool block = !signalsBlocked;
  if (block) blockSignals();
  const bool written = writeAll(handle, data, length, WriteAt::position);
  if (written && after != RowAfter::unchanged) cursorAtRowStart = after == RowAfter::atStart ? 1 : 0;
  if (block) unblockSignals();
  return written;
}

}  // namespace

bool writeOutput(const char* data, size_t length, RowAfter after) {
  return writeToConsole(STDOUT_FILENO, data, length, after);
}

// SIGPIPE is held back for the write; one that the write raised is taken
// off again, unless it was pending before (sent by someone else).
bool writeOutputWithoutSigpipe(const char* data, size_t length, RowAfter after) {
  sigset_t pipeOnly, before, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeOnly, &before);
  const bool pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  const bool written = writeToConsole(STDOUT_FILENO, data, length, after);
  const int error = errno;
  if (!written && error == EPIPE && !pendingBefore) {
    const struct timespec now = {0, 0};
    retried([&] { return sigtimedwait(&pipeOnly, nullptr, &now); });
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
}

bool writeError(const char* data, size_t length) { return writeAll(STDERR_FILENO, data, length, WriteAt::position); }

bool writeEcho(const char* data, size_t length, RowAfter after) {
  return writeToConsole(outputTerminal ? STDOUT_FILENO : STDIN_FILENO, data, length, after);
}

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
