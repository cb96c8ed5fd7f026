// The system calls for Windows: Win32 alone, no C runtime I/O. Every call
// that fails is turned into a plain result at once; every loop of writes
// is writeAll.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types they use.
#include <aclapi.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/system.h"
#include "text/cursor_sequences.h"
#include "text/utf8.h"

namespace sys {

// PRN names the parallel port on Windows, with any extension (PRN.TXT too).
const char* const kPrinterName = "PRINTER.TXT";
// As Windows' own programs take it.
const char* const kHelpWord = "/?";
const char* const kSystemName = "WINDOWS";

namespace {

HANDLE win(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle ours(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

// The standard handles as they are now (the C runtime's dup2 sets them).
HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE errorOutput() { return GetStdHandle(STD_ERROR_HANDLE); }
HANDLE consoleOutput = INVALID_HANDLE_VALUE;  // the console, for echoes
bool inputConsole = false;
bool outputConsole = false;
bool errorConsole = false;
DWORD savedInputMode = 0;
DWORD savedOutputMode = 0;
// Set by the console's writers on the main thread, read by the exit paths,
// the console control handler's thread among them.
std::atomic<bool> cursorAtRowStart{true};

// The console's code pages are never changed: every text passes through the
// wide-character calls, and a program that is killed leaves nothing behind.
void restoreConsole() {
  if (inputConsole) SetConsoleMode(input(), savedInputMode);
  if (outputConsole) SetConsoleMode(output(), savedOutputMode);
}

void endRowOnConsole();

bool truncateTo(HANDLE handle, LONGLONG length) {
  LARGE_INTEGER at;
  at.QuadPart = length;
  return SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

// Held by a step that the exit paths must not interrupt (blockSignals): each
// write of an unfinished file among them. The handler of the console's
// events, which runs on a thread of its own while the main thread goes on,
// takes it before anything else, so it waits for such a step to end, and
// never gives it back: the main thread stops at its next step, and the
// handler truncates files that nothing writes to any more.
SRWLOCK exitPathLock = SRWLOCK_INIT;
bool signalsBlocked = false;  // true while blockSignals holds exitPathLock (the main thread's own)

// Ctrl-C, Ctrl-Break, closing the window, logoff and shutdown end the
// program as a signal does on POSIX: unfinished files truncated, temporary
// files removed, the console's modes given back.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      AcquireSRWLockExclusive(&exitPathLock);  // never released: the process ends
      rollBackRegisteredFiles();
      endRowOnConsole();
      restoreConsole();
      ExitProcess(STATUS_CONTROL_C_EXIT);
    default: return FALSE;
  }
}

// ----------------------------------------------------- console output

// The console is driven through its own API, so that every console shows
// the same: the few sequences the line editor sends (cursor up, down,
// right; erase to the end of the screen) are carried out here. A text that
// ends at the right margin leaves the cursor there for the line end that
// follows, as a terminal does.
bool atMarginAfterText = false;

COORD cursorOf(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO& info) {
  GetConsoleScreenBufferInfo(console, &info);
  return info.dwCursorPosition;
}

void writeText(HANDLE console, const char* data, size_t length) {
  WCHAR wide[1024];
  while (length > 0) {
    // Whole UTF-8 characters only in each chunk.
    size_t take = length < 512 ? length : 512;
    while (take < length && take > 0 && isUtf8Continuation(static_cast<unsigned char>(data[take]))) --take;
    int count = MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(take), wide, 1024);
    CONSOLE_SCREEN_BUFFER_INFO info;
    const COORD before = cursorOf(console, info);
    const SHORT width = info.dwSize.X;
    DWORD written;
    WriteConsoleW(console, wide, static_cast<DWORD>(count), &written, nullptr);
    const COORD after = cursorOf(console, info);
    // Legacy consoles move to the next row at once: the line end that
    // follows must not move once more.
    atMarginAfterText = count > 0 && after.X == 0 && (before.X + count) % width == 0;
    data += take;
    length -= take;
  }
}

void moveCursor(HANDLE console, int rows, int columns, bool toStart) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  COORD at = cursorOf(console, info);
  int row = at.Y + rows;
  int column = toStart ? 0 : at.X + columns;
  if (row < 0) row = 0;
  if (row >= info.dwSize.Y) row = info.dwSize.Y - 1;
  if (column >= info.dwSize.X) column = info.dwSize.X - 1;
  at.X = static_cast<SHORT>(column);
  at.Y = static_cast<SHORT>(row);
  SetConsoleCursorPosition(console, at);
}

void eraseToEnd(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const COORD at = cursorOf(console, info);
  // Blanks written over the rows in view, short of the last column (which
  // would move the cursor on), show on every console, wine's too; the fill
  // then blanks every cell to the end of the buffer.
  static const WCHAR kBlanks[] =
      L"                                                                "
      L"                                                                ";
  for (SHORT row = at.Y; row <= info.srWindow.Bottom && row < info.dwSize.Y; ++row) {
    COORD from = {row == at.Y ? at.X : SHORT{0}, row};
    SetConsoleCursorPosition(console, from);
    for (SHORT left = static_cast<SHORT>(info.dwSize.X - 1 - from.X); left > 0;) {
      DWORD written = 0;
      const DWORD chunk = left < 128 ? static_cast<DWORD>(left) : 128;
      WriteConsoleW(console, kBlanks, chunk, &written, nullptr);
      left = static_cast<SHORT>(left - static_cast<SHORT>(chunk));
    }
  }
  DWORD count = static_cast<DWORD>((info.dwSize.X - at.X) + info.dwSize.X * (info.dwSize.Y - at.Y - 1));
  DWORD done;
  FillConsoleOutputCharacterW(console, L' ', count, at, &done);
  FillConsoleOutputAttribute(console, info.wAttributes, count, at, &done);
  SetConsoleCursorPosition(console, at);
}

// Writes UTF-8 text to a console (standard output's or standard error's),
// carrying out its line ends and the line editor's sequences, read back by
// readScreenStep. Any other sequence shows as the text it is.
void writeToConsole(HANDLE console, const char* data, size_t length) {
  size_t at = 0;
  ScreenStep step;
  while (readScreenStep(data, length, at, step)) {
    const int count = step.count < 32767 ? static_cast<int>(step.count) : 32767;
    switch (step.action) {
      case ScreenAction::lineFeed:
        if (!atMarginAfterText) {
          DWORD written;
          WriteConsoleW(console, L"\n", 1, &written, nullptr);
          moveCursor(console, 0, 0, true);
        }
        break;
      case ScreenAction::carriageReturn: moveCursor(console, 0, 0, true); break;
      case ScreenAction::up: moveCursor(console, -count, 0, false); break;
      case ScreenAction::down: moveCursor(console, count, 0, false); break;
      case ScreenAction::right: moveCursor(console, 0, count, false); break;
      case ScreenAction::eraseToEnd: eraseToEnd(console); break;
      case ScreenAction::text:
      case ScreenAction::other:
        writeText(console, data + step.start, step.length);
        continue;  // writeText tells whether the text ended at the margin
    }
    atMarginAfterText = false;
  }
}

// The exit paths leave the cursor at the start of a row, so that what the
// console shows next (the shell's prompt) starts on a row of its own.
void endRowOnConsole() {
  if (outputConsole && !cursorAtRowStart) writeToConsole(consoleOutput, "\n", 1);
}

// A standard handle that is missing gets the null device, as a closed
// descriptor does on POSIX: what the program writes there goes nowhere
// instead of failing.
void openMissingStandardHandles() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(which, null);
  }
}

}  // namespace

void start(bool keyboard) {
  openMissingStandardHandles();
  inputConsole = keyboard && GetConsoleMode(input(), &savedInputMode) != 0;
  outputConsole = GetConsoleMode(output(), &savedOutputMode) != 0;
  DWORD errorMode = 0;
  errorConsole = GetConsoleMode(errorOutput(), &errorMode) != 0;
  if (inputConsole) {
    // Keys as key events, never as a terminal's escape text (whatever mode
    // the parent left), shown only when the program reads them; a change of
    // the screen buffer's size as an event too; Ctrl-C stays a signal.
    const DWORD off = ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
    SetConsoleMode(input(), (savedInputMode & ~off) | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
  }
  if (outputConsole) {
    consoleOutput = output();
  } else if (inputConsole) {
    consoleOutput = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool inputIsTerminal() { return inputConsole; }
bool outputIsTerminal() { return outputConsole; }

void exitNow(int status) {
  endRowOnConsole();
  restoreConsole();
  ExitProcess(static_cast<UINT>(status));
}

void holdWindowOpen() {
  if (!inputConsole) return;
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  if (!cursorAtRowStart) writeToConsole(consoleOutput, "\n", 1);
  static const char kText[] = "Press any key to close this window.";
  writeToConsole(consoleOutput, kText, sizeof kText - 1);
  cursorAtRowStart = false;
  FlushConsoleInputBuffer(input());
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input(), &record, 1, &count) || count == 0) return;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_CAPITAL) return;
  }
}

void blockSignals() {
  AcquireSRWLockExclusive(&exitPathLock);
  signalsBlocked = true;
}

void unblockSignals() {
  signalsBlocked = false;
  ReleaseSRWLockExclusive(&exitPathLock);
}

// ERROR_DIRECTORY_NOT_SUPPORTED, which older headers lack: what the program
// says when a directory stands where a file was wanted.
constexpr DWORD kErrorIsDirectory = 336;

int lastError() {
  switch (GetLastError()) {
    case ERROR_SUCCESS: return 0;
    case kErrorIsDirectory: return EISDIR;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return kUsedByAnotherProgram;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return EINVAL;
    default: return EIO;  // a device or the medium failed
  }
}

// The C runtime's words for the errno values: those of POSIX systems.
const char* errorText(int error) { return strerror(error); }

namespace {

// Other programs may read the files meanwhile, and another copy of this one
// may append to them.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name given in UTF-8 (a file or a folder the user named) as the wide
// calls take it, in a buffer of its own; false when it cannot be one.
wchar_t wideNameBuffer[32768];
bool wideName(const char* name, const wchar_t*& wide) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wideNameBuffer,
                                        static_cast<int>(sizeof wideNameBuffer / sizeof wideNameBuffer[0]));
  wide = wideNameBuffer;
  if (units > 0) return true;
  SetLastError(GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
  return false;
}

// Why a name could not be opened (`error`, the open's lastError), given
// what the name is: a directory says so (CreateFile only refuses it).
int openError(int error, DWORD attributes) {
  if (error == EACCES && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  return error;
}

// Whether `wide` names one of the system's devices (CON, NUL, COM1 and
// the like, as the system takes such a name): its full path is then
// \\.\NAME. Such a name is refused before it is opened, so that each is
// refused in the same words whether it opens (NUL) or not (CON without a
// console).
bool isDeviceName(const wchar_t* wide) {
  wchar_t full[32];
  const DWORD length = GetFullPathNameW(wide, sizeof full / sizeof full[0], full, nullptr);
  return length >= 5 && length < sizeof full / sizeof full[0] && full[0] == L'\\' && full[1] == L'\\' &&
         full[2] == L'.' && full[3] == L'\\';
}

}  // namespace

namespace {

RefusedLink refused;

// Whether the file open on `handle` is a reparse point (a symbolic link, a
// junction): opened with FILE_FLAG_OPEN_REPARSE_POINT, it is the link.
bool isReparsePoint(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(handle, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isLinkAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A name that is a link is refused: on Windows no link is followed.
int refuseLink(const char* name) {
  std::strncpy(refused.link, name, sizeof refused.link - 1);
  refused.target[0] = '\0';
  refused.isName = true;
  return kLinkNotFollowed;
}

// Why a file just opened, as itself and not through a link, is not one to
// use: kNotRegularFile for a device or a pipe, kLinkNotFollowed for a link,
// or its size unread; 0 for a file on a disk, `size` then its size.
int refusalOfOpened(HANDLE handle, LARGE_INTEGER& size) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return kNotRegularFile;
  if (isReparsePoint(handle)) return kLinkNotFollowed;
  return GetFileSizeEx(handle, &size) ? 0 : lastError();
}

// Where a read, a write or a lock of a file open for overlapped calls takes
// place: `offset`.
OVERLAPPED overlappedAt(int64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

int followTrusted(const char* name, char* path) {
  if (std::strlen(name) >= kPathRoom) return ENAMETOOLONG;
  const wchar_t* wide = nullptr;
  if (wideName(name, wide)) {
    if (isLinkAttribute(GetFileAttributesW(wide))) return refuseLink(name);
  }
  std::strcpy(path, name);
  return 0;
}

const RefusedLink& refusedLink() { return refused; }

Handle openFile(const char* name, FileMode mode, Opened& opened) {
  opened = Opened{};
  DWORD access = 0;
  DWORD disposition = OPEN_EXISTING;
  const bool appending = mode == FileMode::append || mode == FileMode::appendAllOrNothing;
  switch (mode) {
    case FileMode::read: access = GENERIC_READ; break;
    case FileMode::write:
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;  // emptied below, once it is known to be a file
      break;
    case FileMode::append:
    case FileMode::appendAllOrNothing:
      access = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case FileMode::temporary:
      access = GENERIC_WRITE;
      disposition = CREATE_NEW;  // never through a link: anything of the name fails it
      break;
  }
  const wchar_t* wide = nullptr;
  if (!wideName(name, wide)) {
    opened.error = lastError();
    return kNoHandle;
  }
  if (isDeviceName(wide)) {
    opened.error = kNotRegularFile;
    return kNoHandle;
  }
  // A link is opened as the link, and refused below.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileW(wide, access, kShareAll, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE && appending && GetLastError() == ERROR_ACCESS_DENIED) {
    // Writable but not readable: append all the same, without a look at
    // the last byte.
    handle = CreateFileW(wide, FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                         nullptr, disposition, flags, nullptr);
    opened.writeOnly = true;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = lastError();
    const DWORD attributes = GetFileAttributesW(wide);
    // A link that cannot be opened as a file (one to a folder) is refused
    // as a link all the same.
    opened.error = isLinkAttribute(attributes) ? refuseLink(name) : openError(error, attributes);
    return kNoHandle;
  }
  opened.created = disposition == CREATE_NEW || (disposition == OPEN_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS);
  LARGE_INTEGER size;
  int error = refusalOfOpened(handle, size);
  if (error == kLinkNotFollowed) {
    refuseLink(name);
  } else if (error == 0 && mode == FileMode::write && size.QuadPart > 0 && !truncateTo(handle, 0)) {
    error = lastError();
  }
  if (error != 0) {
    CloseHandle(handle);
    if (opened.created) DeleteFileA(name);
    opened.error = error;
    opened.created = false;
    return kNoHandle;
  }
  opened.length = mode == FileMode::write ? 0 : size.QuadPart;
  return ours(handle);
}

// Write-only; a printer stream in a folder is a file, which never makes
// a write wait.
Handle openStream(const char* name, Opened& opened) {
  opened = Opened{};
  const DWORD access = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileA(name, access, kShareAll, nullptr, OPEN_ALWAYS, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = lastError();
    const DWORD attributes = GetFileAttributesA(name);
    // A folder of the name is told as POSIX tells it, by openError's rule;
    // a link to one is refused as a link.
    opened.error = isLinkAttribute(attributes) ? refuseLink(name) : openError(error, attributes);
    return kNoHandle;
  }
  opened.created = GetLastError() != ERROR_ALREADY_EXISTS;
  if (isReparsePoint(handle)) {
    CloseHandle(handle);
    opened.error = refuseLink(name);
    opened.created = false;
    return kNoHandle;
  }
  return ours(handle);
}

bool writeStream(Handle handle, const void* data, size_t length, int, int& error) {
  if (writeAll(handle, data, length, WriteAt::end)) return true;
  error = lastError();
  return false;
}

int64_t readSome(Handle handle, void* buffer, size_t size) {
  DWORD got = 0;
  if (!ReadFile(win(handle), buffer, static_cast<DWORD>(size), &got, nullptr)) {
    const DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

namespace {

// One WriteFile, at the end of the file when `at` says so.
bool writeOnceRaw(HANDLE handle, const void* data, DWORD length, DWORD& written, WriteAt at) {
  if (at == WriteAt::position) return WriteFile(handle, data, length, &written, nullptr) != 0;
  OVERLAPPED toEnd = {};
  toEnd.Offset = 0xFFFFFFFF;
  toEnd.OffsetHigh = 0xFFFFFFFF;
  return WriteFile(handle, data, length, &written, &toEnd) != 0;
}

}  // namespace

bool writeAll(Handle handle, const void* data, size_t length, WriteAt at) {
  const char* from = static_cast<const char*>(data);
  while (length > 0) {
    DWORD written = 0;
    const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    if (!writeOnceRaw(win(handle), from, chunk, written, at)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);  // no room, and no word from the system why
      return false;
    }
    from += written;
    length -= written;
  }
  return true;
}

bool writeOnce(Handle handle, const void* data, size_t length, WriteAt at) {
  DWORD written = 0;
  if (!writeOnceRaw(win(handle), data, static_cast<DWORD>(length), written, at)) return false;
  if (written == length) return true;
  // A short write says nothing of why: the rest, which the caller takes off
  // again with what was written, makes the system say it.
  DWORD rest = 0;
  if (writeOnceRaw(win(handle), static_cast<const char*>(data) + written, static_cast<DWORD>(length - written), rest,
                   at)) {
    SetLastError(ERROR_WRITE_FAULT);
  }
  return false;
}

bool syncFile(Handle handle) { return FlushFileBuffers(win(handle)) != 0; }

// FlushFileBuffers does all of the work.
void startWriteBack(Handle) {}

bool truncateFile(Handle handle, int64_t length) { return truncateTo(win(handle), length); }

int64_t fileSize(Handle handle) {
  LARGE_INTEGER size;
  return GetFileSizeEx(win(handle), &size) ? size.QuadPart : -1;
}

bool identityOf(Handle handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(win(handle), &information)) return false;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

namespace {

// The identity of `name` (the link itself when `link`), or false.
bool identityByName(const char* name, bool link, FileIdentity& identity) {
  const wchar_t* wide = nullptr;
  if (!wideName(name, wide)) return false;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(wide, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = identityOf(ours(handle), identity);
  CloseHandle(handle);
  return known;
}

}  // namespace

bool identityOfName(const char* name, FileIdentity& identity) { return identityByName(name, false, identity); }

bool isSameAsName(Handle handle, const char* name) {
  FileIdentity open, named;
  return identityOf(handle, open) && identityByName(name, true, named) && open.volume == named.volume &&
         open.index == named.index;
}

int64_t readSomeAt(Handle handle, void* buffer, size_t size, int64_t offset) {
  OVERLAPPED at = overlappedAt(offset);
  DWORD got = 0;
  if (ReadFile(win(handle), buffer, static_cast<DWORD>(size), &got, &at)) return got;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool readAt(Handle handle, void* buffer, size_t size, int64_t offset) {
  OVERLAPPED at = overlappedAt(offset);
  DWORD got = 0;
  return ReadFile(win(handle), buffer, static_cast<DWORD>(size), &got, &at) && got == size;
}

bool closeFile(Handle handle) { return CloseHandle(win(handle)) != 0; }

bool renameFile(const char* from, const char* to) {
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // A file that another program holds open (a spreadsheet with TICKS.CSV
  // open) is refused as access denied: an open of it for deleting tells that
  // apart as the sharing violation it is.
  if (GetLastError() == ERROR_ACCESS_DENIED) {
    HANDLE target = CreateFileA(to, DELETE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = target == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    SetLastError(error == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
  }
  return false;
}

bool deleteFile(const char* name) {
  if (DeleteFileA(name)) return true;
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    SetLastError(kErrorIsDirectory);
  }
  return false;
}

Handle openToTruncate(const char* name, Opened& opened) {
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int openFailure = lastError();
    opened.error = openError(openFailure, GetFileAttributesA(name));
    return kNoHandle;
  }
  LARGE_INTEGER size;
  if (const int error = refusalOfOpened(handle, size); error != 0) {
    CloseHandle(handle);
    opened.error = error;
    return kNoHandle;
  }
  opened.length = size.QuadPart;
  return ours(handle);
}

// NTFS makes a folder's entries durable in its own log.
bool syncFolder(const char*) { return true; }

bool enterFolder(const char* path) {
  const wchar_t* wide = nullptr;
  return wideName(path, wide) && SetCurrentDirectoryW(wide) != 0;
}

// A replaced file's permissions are its attributes on Windows, which a
// read-only file keeps by refusing to be replaced.
bool copyPermissions(Handle, const char*) { return true; }

int replaceable(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return refuseLink(path);
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

bool nameExists(const char* name) {
  if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

Handle openLockFile(const char* name, bool exclusive, int& error) {
  // Never through a link: a reparse point of the name is no lock file.
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = kNotRegularFile;
    return kNoHandle;
  }
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS, kFlags, nullptr);
  error = handle == INVALID_HANDLE_VALUE ? openError(lastError(), GetFileAttributesA(name)) : 0;
  if (handle == INVALID_HANDLE_VALUE && !exclusive &&
      (error == EACCES || error == EPERM || error == EROFS || error == kUsedByAnotherProgram)) {
    handle = CreateFileA(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr);
    if (handle != INVALID_HANDLE_VALUE) error = 0;
  }
  if (handle == INVALID_HANDLE_VALUE) return kNoHandle;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    error = kNotRegularFile;
    return kNoHandle;
  }
  return ours(handle);
}

LockResult lockFile(Handle handle, bool exclusive, bool wait, int64_t offset) {
  OVERLAPPED at = overlappedAt(offset);
  const DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(win(handle), flags, 0, 1, 0, &at)) return LockResult::taken;
  const DWORD error = GetLastError();
  return !wait && (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) ? LockResult::busy : LockResult::failed;
}

void unlockFile(Handle handle, int64_t offset) {
  OVERLAPPED at = overlappedAt(offset);
  UnlockFileEx(win(handle), 0, 1, 0, &at);
}

namespace {

// An account's name, in UTF-8, for a message: "DOMAIN\\NAME", or "?".
void putAccountName(PSID sid, char* out, size_t size) {
  WCHAR name[128], domain[128];
  DWORD nameLength = 128, domainLength = 128;
  SID_NAME_USE use;
  std::snprintf(out, size, "?");
  if (sid == nullptr || !LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) return;
  WideCharToMultiByte(CP_UTF8, 0, name, -1, out, static_cast<int>(size), nullptr, nullptr);
}

// Whether `owner` is the owner files this process makes get (the token's
// default owner: the Administrators group for an elevated program), or
// the user itself.
bool isOwnOwner(PSID owner) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
  bool own = false;
  alignas(8) unsigned char buffer[256];
  DWORD length = 0;
  if (GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &length)) {
    own = EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner) != 0;
  }
  if (!own && GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &length)) {
    own = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) != 0;
  }
  CloseHandle(token);
  return own;
}

}  // namespace

FolderEntry lookAt(const char* name, Handle& handle) {
  handle = kNoHandle;
  FolderEntry entry;
  const wchar_t* wide = nullptr;
  if (!wideName(name, wide)) {
    entry.error = lastError();
    entry.kind = EntryKind::other;
    return entry;
  }
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    entry.error = lastError();
    if (entry.error != ENOENT) entry.kind = EntryKind::other;
    return entry;
  }
  entry.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::link
               : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryKind::directory
                                                                : EntryKind::regular;
  HANDLE opened = CreateFileW(wide, GENERIC_READ | READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    entry.error = lastError();
    return entry;
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // A file system without owners (FAT) makes every file the user's.
  if (GetSecurityInfo(opened, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) == ERROR_SUCCESS &&
      owner != nullptr) {
    entry.ours = isOwnOwner(owner);
    putAccountName(owner, entry.owner, sizeof entry.owner);
  }
  if (descriptor != nullptr) LocalFree(descriptor);
  if (entry.kind == EntryKind::regular && (GetFileType(opened) != FILE_TYPE_DISK || isReparsePoint(opened))) {
    entry.kind = EntryKind::other;
  }
  if (entry.kind != EntryKind::regular) {
    CloseHandle(opened);
    return entry;
  }
  handle = ours(opened);
  return entry;
}

void folderOwnerOf(const char*, char* out, size_t size) {
  std::snprintf(out, size, "?");
  HANDLE folder =
      CreateFileW(L".", READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) == ERROR_SUCCESS) {
    putAccountName(owner, out, size);
  }
  if (descriptor != nullptr) LocalFree(descriptor);
  CloseHandle(folder);
}

int removeEntry(const char* name, EntryKind kind) {
  const wchar_t* wide = nullptr;
  if (!wideName(name, wide)) return lastError();
  const bool removed = kind == EntryKind::directory ? RemoveDirectoryW(wide) != 0 : DeleteFileW(wide) != 0;
  return removed ? 0 : lastError();
}

int64_t processId() { return GetCurrentProcessId(); }

void pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

int64_t readInput(void* buffer, size_t size) {
  DWORD got = 0;
  if (!ReadFile(input(), buffer, static_cast<DWORD>(size), &got, nullptr)) {
    const DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

TerminalNews terminalNews() { return TerminalNews::none; }

TerminalInput readTerminal(unsigned char*, size_t, size_t& got, KeyEvent& event, int) {
  got = 0;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input(), &record, 1, &count) || count == 0) return TerminalInput::ended;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return TerminalInput::resized;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    event.virtualKey = key.wVirtualKeyCode;
    event.character = key.uChar.UnicodeChar;
    event.repeats = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
    return TerminalInput::keyEvent;
  }
}

// The console moves the cursor for every key read, and hands on no bytes.
void startKeyRead() {}
void endKeyRead() {}
int asLineModeByte(unsigned char byte) { return byte; }

// To a console through the wide-character calls, whatever its code page;
// to a pipe or a file as the UTF-8 bytes they are.
namespace {

// A write and the cursor's place after it, as one step that the console's
// handler waits for: it takes exitPathLock before it ends the row.
bool writeInCriticalSection(HANDLE handle, bool console, const char* data, size_t length, RowAfter after) {
  const bool lock = !signalsBlocked;
  if (lock) AcquireSRWLockExclusive(&exitPathLock);
  bool written = true;
  if (console) {
    writeToConsole(handle, data, length);
  } else {
    written = writeAll(ours(handle), data, length, WriteAt::position);
  }
  if (written && after != RowAfter::unchanged) cursorAtRowStart = after == RowAfter::atStart;
  if (lock) ReleaseSRWLockExclusive(&exitPathLock);
  return written;
}

}  // namespace

bool writeOutput(const char* data, size_t length, RowAfter after) {
  return outputConsole ? writeInCriticalSection(consoleOutput, true, data, length, after)
                       : writeInCriticalSection(output(), false, data, length, after);
}

// Windows has no SIGPIPE: a closed pipe fails the write.
bool writeOutputWithoutSigpipe(const char* data, size_t length, RowAfter after) {
  return writeOutput(data, length, after);
}

bool writeError(const char* data, size_t length) {
  if (errorConsole) {
    writeToConsole(errorOutput(), data, length);
    return true;
  }
  return writeAll(ours(errorOutput()), data, length, WriteAt::position);
}

bool writeEcho(const char* data, size_t length, RowAfter after) {
  if (consoleOutput != INVALID_HANDLE_VALUE) writeInCriticalSection(consoleOutput, true, data, length, after);
  return true;
}

void clearScreen() {
  if (!outputConsole) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output(), &info)) return;
  const COORD home = {0, 0};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done;
  FillConsoleOutputCharacterW(output(), L' ', cells, home, &done);
  FillConsoleOutputAttribute(output(), info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(output(), home);
  atMarginAfterText = false;
}

void setCursorAtRowStart(bool atRowStart) { cursorAtRowStart = atRowStart; }

size_t terminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (consoleOutput != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(consoleOutput, &info) && info.dwSize.X > 0) {
    return static_cast<size_t>(info.dwSize.X);
  }
  return 80;
}

// The rows the cursor can move over: the whole screen buffer.
size_t terminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (consoleOutput != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(consoleOutput, &info) && info.dwSize.Y > 0) {
    return static_cast<size_t>(info.dwSize.Y);
  }
  return 25;
}

// The console is driven through its own API, which always moves the cursor.
bool terminalMovesCursor() { return true; }

}  // namespace sys

namespace {

// Room for the longest command line Windows passes on (32767 UTF-16 units):
// a unit becomes at most 3 bytes of UTF-8 (a pair of them 4), and each
// argument, which takes at least a unit and a blank, a zero.
constexpr size_t kCommandLineUnits = 32768;
char argumentBytes[4 * kCommandLineUnits];
char* argumentTexts[kCommandLineUnits / 2 + 2];

}  // namespace

void programArguments(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  bool fits = count > 0 && static_cast<size_t>(count) < sizeof argumentTexts / sizeof argumentTexts[0];
  size_t used = 0;
  for (int i = 0; fits && i < count; ++i) {
    // An unpaired surrogate becomes U+FFFD.
    const int room = static_cast<int>(sizeof argumentBytes - used);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argumentBytes + used, room, nullptr, nullptr);
    fits = bytes > 0;
    argumentTexts[i] = argumentBytes + used;
    used += static_cast<size_t>(bytes > 0 ? bytes : 0);
  }
  LocalFree(wide);
  if (!fits) return;  // cannot be, but the C runtime's arguments are there
  argumentTexts[count] = nullptr;
  argc = count;
  argv = argumentTexts;
}
