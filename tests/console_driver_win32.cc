// A parent for zephalon.exe in a Windows console: it starts the program on
// the console it has itself, types into it as key events, reads the screen,
// sends Ctrl-C, and checks that the program leaves the console as it found
// it: the input mode, the output mode and both code pages.
//
//   console_driver.exe STEP...
//
// The steps run in order, one argument each:
//   mode:+HEX, mode:-HEX  sets or clears bits of the console's input mode,
//                         as a parent that leaves them so (before run)
//   run:COMMAND LINE      starts a program with the console for its standard
//                         input, output and error, after noting the console's
//                         modes and code pages
//   type:TEXT             each character of TEXT as a key pressed and released
//   key:NAME[*COUNT]      one key, its key-down event with COUNT as the repeat
//                         count: a character, or enter, esc, tab, backspace,
//                         delete, home, end, left, right, up, down, f1-f12,
//                         ctrl-a to ctrl-z
//   ctrl-c                Ctrl-C to every program on the console
//   width:COLUMNS         gives the screen buffer that many columns, which
//                         the program learns as a buffer-size event
//   wait:TEXT             waits until TEXT shows in the console's window
//   row:N=TEXT            waits until row N (from 1) of the window reads TEXT,
//                         trailing blanks aside
//   cursor:X,Y            the cursor stands in column X of row Y (from 0)
//   input-mode:+HEX, input-mode:-HEX
//                         the console's input mode has, or lacks, these bits
//                         now (while the program runs: raw mode)
//   code-pages            both code pages are as run found them
//   exit:STATUS           waits for the program's end; its exit status is
//                         STATUS (decimal or 0x hex), and the modes and the
//                         code pages are as run found them
//   kill                  ends the program from outside; the code pages are
//                         as run found them (the modes cannot come back)
//   sleep:MS              waits
//   timeout:SECONDS       how long the waits that follow wait at most
//                         (20 seconds unless set)
//
// A wait that runs out fails its step. The first step that fails ends the
// driver, with the step and the window's rows on standard error and status
// 1; the program is then ended too. Status 2: a step is not understood, or
// there is no console or no program.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kPollMs = 10;
DWORD waitMs = 20000;

HANDLE consoleInput = INVALID_HANDLE_VALUE;
HANDLE consoleScreen = INVALID_HANDLE_VALUE;
PROCESS_INFORMATION program = {};
bool running = false;

struct ConsoleState {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
};
ConsoleState found;

ConsoleState consoleState() {
  ConsoleState state;
  GetConsoleMode(consoleInput, &state.inputMode);
  GetConsoleMode(consoleScreen, &state.outputMode);
  state.inputCodePage = GetConsoleCP();
  state.outputCodePage = GetConsoleOutputCP();
  return state;
}

// ------------------------------------------------------------- reporting

void say(const char* text) {
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void sayWide(const wchar_t* text, int length) {
  char bytes[4096];
  const int count = WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, sizeof bytes - 1, nullptr, nullptr);
  bytes[count > 0 ? count : 0] = '\0';
  say(bytes);
}

// Ctrl-C and Ctrl-Break reach every program on the console: the driver
// takes them and goes on, while the program's own handler ends it.
BOOL WINAPI onConsoleEvent(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// ---------------------------------------------------------------- screen

struct Window {
  SHORT top, left, width, height;
};

Window window() {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(consoleScreen, &info);
  return {info.srWindow.Top, info.srWindow.Left, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
          static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

// Row `row` (from 0) of the window without its trailing blanks; its length.
int readRow(int row, wchar_t* text, int capacity) {
  const Window at = window();
  if (row < 0 || row >= at.height) return 0;
  DWORD got = 0;
  const COORD from = {at.left, static_cast<SHORT>(at.top + row)};
  const DWORD width = static_cast<DWORD>(at.width < capacity ? at.width : capacity);
  ReadConsoleOutputCharacterW(consoleScreen, text, width, from, &got);
  int length = static_cast<int>(got);
  while (length > 0 && text[length - 1] == L' ') --length;
  return length;
}

void showWindow() {
  say("the console's window:\n");
  const Window at = window();
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(consoleScreen, &info);
  // Down to the cursor's row, or the last row with text if that is further.
  int rows = info.dwCursorPosition.Y - at.top + 1;
  for (int row = rows; row < at.height; ++row) {
    wchar_t text[512];
    if (readRow(row, text, 512) > 0) rows = row + 1;
  }
  for (int row = 0; row < rows && row < at.height; ++row) {
    wchar_t text[512];
    const int length = readRow(row, text, 512);
    char number[16];
    std::snprintf(number, sizeof number, "%3d|", row + 1);
    say(number);
    sayWide(text, length);
    say("\n");
  }
  char cursor[64];
  std::snprintf(cursor, sizeof cursor, "cursor at %d,%d\n", info.dwCursorPosition.X, info.dwCursorPosition.Y - at.top);
  say(cursor);
}

bool rowReads(int row, const wchar_t* want) {
  wchar_t text[512];
  const int length = readRow(row, text, 512);
  const size_t wanted = std::wcslen(want);
  size_t trimmed = wanted;
  while (trimmed > 0 && want[trimmed - 1] == L' ') --trimmed;
  return static_cast<size_t>(length) == trimmed && std::wmemcmp(text, want, trimmed) == 0;
}

bool windowShows(const wchar_t* want) {
  const Window at = window();
  const size_t wanted = std::wcslen(want);
  for (int row = 0; row < at.height; ++row) {
    wchar_t text[512];
    const int length = readRow(row, text, 512);
    for (int from = 0; from + static_cast<int>(wanted) <= length; ++from) {
      if (std::wmemcmp(text + from, want, wanted) == 0) return true;
    }
  }
  return false;
}

template <typename Condition>
bool waitUntil(Condition condition) {
  const ULONGLONG until = GetTickCount64() + waitMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() > until) return false;
    Sleep(kPollMs);
  }
}

// ------------------------------------------------------------------ keys

struct NamedKey {
  const wchar_t* name;
  WORD virtualKey;
  wchar_t character;
};

constexpr NamedKey kNamedKeys[] = {
    {L"enter", VK_RETURN, L'\r'}, {L"esc", VK_ESCAPE, 0x1B}, {L"tab", VK_TAB, L'\t'}, {L"backspace", VK_BACK, 0x08},
    {L"delete", VK_DELETE, 0},    {L"home", VK_HOME, 0},     {L"end", VK_END, 0},     {L"left", VK_LEFT, 0},
    {L"right", VK_RIGHT, 0},      {L"up", VK_UP, 0},         {L"down", VK_DOWN, 0},
};

bool sendKey(WORD virtualKey, wchar_t character, DWORD modifiers, WORD repeats) {
  INPUT_RECORD events[2] = {};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
    events[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0;
    key.wRepeatCount = i == 0 ? repeats : 1;
    key.wVirtualKeyCode = virtualKey;
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = modifiers;
  }
  DWORD written = 0;
  return WriteConsoleInputW(consoleInput, events, 2, &written) && written == 2;
}

bool sendCharacter(wchar_t character, WORD repeats) {
  const SHORT scan = VkKeyScanW(character);
  const WORD virtualKey = scan == -1 ? 0 : static_cast<WORD>(scan & 0xFF);
  const DWORD modifiers = scan != -1 && (scan & 0x100) != 0 ? SHIFT_PRESSED : 0;
  return sendKey(virtualKey, character, modifiers, repeats);
}

// A named key or a character; false when there is no such key.
bool sendNamedKey(const wchar_t* name, WORD repeats) {
  if (name[0] != 0 && name[1] == 0) return sendCharacter(name[0], repeats);
  for (const NamedKey& key : kNamedKeys) {
    if (std::wcscmp(name, key.name) == 0) return sendKey(key.virtualKey, key.character, 0, repeats);
  }
  if (std::wcsncmp(name, L"ctrl-", 5) == 0 && name[5] >= L'a' && name[5] <= L'z' && name[6] == 0) {
    const wchar_t letter = static_cast<wchar_t>(name[5] - L'a');
    return sendKey(static_cast<WORD>('A' + letter), static_cast<wchar_t>(letter + 1), LEFT_CTRL_PRESSED, repeats);
  }
  if (name[0] == L'f' && name[1] >= L'1' && name[1] <= L'9') {
    const unsigned number = static_cast<unsigned>(std::wcstoul(name + 1, nullptr, 10));
    if (number >= 1 && number <= 12) return sendKey(static_cast<WORD>(VK_F1 + number - 1), 0, 0, repeats);
  }
  return false;
}

// ---------------------------------------------------------------- steps

enum class Result { passed, failed, badStep };

// What the failed step found, a line for each finding.
char failure[1024];

Result failed(const char* message) {
  const size_t used = std::strlen(failure);
  std::snprintf(failure + used, sizeof failure - used, "%s%s", used > 0 ? "\n" : "", message);
  return Result::failed;
}

bool parseNumber(const wchar_t* text, unsigned long& value, int base) {
  if (*text == 0) return false;
  wchar_t* end = nullptr;
  value = std::wcstoul(text, &end, base);
  return *end == 0;
}

// "+HEX" or "-HEX": the bits, and whether they are to be on.
bool parseBits(const wchar_t* text, DWORD& bits, bool& on) {
  if (text[0] != L'+' && text[0] != L'-') return false;
  unsigned long value = 0;
  if (!parseNumber(text + 1, value, 16)) return false;
  bits = static_cast<DWORD>(value);
  on = text[0] == L'+';
  return true;
}

Result compareState(bool modesToo) {
  const ConsoleState now = consoleState();
  char message[256];
  Result result = Result::passed;
  auto compare = [&](const char* format, unsigned long before, unsigned long after) {
    if (before == after) return;
    std::snprintf(message, sizeof message, format, before, after);
    result = failed(message);
  };
  if (modesToo) {
    compare("the input mode was %#lx before the program, is %#lx now", found.inputMode, now.inputMode);
    compare("the output mode was %#lx before the program, is %#lx now", found.outputMode, now.outputMode);
  }
  compare("the input code page was %lu before the program, is %lu now", found.inputCodePage, now.inputCodePage);
  compare("the output code page was %lu before the program, is %lu now", found.outputCodePage, now.outputCodePage);
  return result;
}

Result startProgram(wchar_t* commandLine) {
  if (running) return failed("a program runs already");
  found = consoleState();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = consoleInput;
  startup.hStdOutput = consoleScreen;
  startup.hStdError = consoleScreen;
  if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &program)) {
    return failed("the program cannot be started");
  }
  CloseHandle(program.hThread);
  running = true;
  return Result::passed;
}

Result awaitExit(const wchar_t* statusText) {
  unsigned long wanted = 0;
  if (!parseNumber(statusText, wanted, 0)) return Result::badStep;
  if (!running) return failed("no program runs");
  if (WaitForSingleObject(program.hProcess, waitMs) != WAIT_OBJECT_0) return failed("the program did not end");
  DWORD status = 0;
  GetExitCodeProcess(program.hProcess, &status);
  CloseHandle(program.hProcess);
  running = false;
  if (status != wanted) {
    char message[128];
    std::snprintf(message, sizeof message, "exit status %#lx (%lu), expected %#lx", static_cast<unsigned long>(status),
                  static_cast<unsigned long>(status), wanted);
    return failed(message);
  }
  return compareState(true);
}

Result killProgram() {
  if (!running) return failed("no program runs");
  TerminateProcess(program.hProcess, 1);
  WaitForSingleObject(program.hProcess, waitMs);
  CloseHandle(program.hProcess);
  running = false;
  return compareState(false);
}

Result setWidth(const wchar_t* text) {
  unsigned long columns = 0;
  if (!parseNumber(text, columns, 10) || columns < 20 || columns > 500) return Result::badStep;
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(consoleScreen, &info);
  const SHORT width = static_cast<SHORT>(columns);
  // A window never reaches past its buffer: it shrinks first, or grows after.
  SMALL_RECT shown = info.srWindow;
  shown.Left = 0;
  shown.Right = static_cast<SHORT>(width - 1);
  const COORD size = {width, info.dwSize.Y};
  bool done;
  if (width < info.dwSize.X) {
    done = SetConsoleWindowInfo(consoleScreen, TRUE, &shown) && SetConsoleScreenBufferSize(consoleScreen, size);
  } else {
    done = SetConsoleScreenBufferSize(consoleScreen, size) && SetConsoleWindowInfo(consoleScreen, TRUE, &shown);
  }
  return done ? Result::passed : failed("the screen buffer's width cannot be set");
}

Result runStep(wchar_t* step) {
  wchar_t* colon = std::wcschr(step, L':');
  wchar_t* argument = colon != nullptr ? colon + 1 : step + std::wcslen(step);
  const size_t nameLength = colon != nullptr ? static_cast<size_t>(colon - step) : std::wcslen(step);
  auto is = [&](const wchar_t* name) {
    return std::wcslen(name) == nameLength && std::wcsncmp(step, name, nameLength) == 0;
  };

  if (is(L"mode")) {
    DWORD bits = 0;
    bool on = false;
    if (!parseBits(argument, bits, on)) return Result::badStep;
    DWORD mode = 0;
    GetConsoleMode(consoleInput, &mode);
    if (!SetConsoleMode(consoleInput, on ? mode | bits : mode & ~bits)) return failed("the input mode cannot be set");
    return Result::passed;
  }
  if (is(L"run")) return *argument == 0 ? Result::badStep : startProgram(argument);
  if (is(L"type")) {
    for (const wchar_t* at = argument; *at != 0; ++at) {
      if (!sendCharacter(*at, 1)) return failed("key events cannot be written");
    }
    return Result::passed;
  }
  if (is(L"key")) {
    WORD repeats = 1;
    wchar_t* times = std::wcsrchr(argument, L'*');
    if (times != nullptr && times != argument) {
      unsigned long count = 0;
      if (!parseNumber(times + 1, count, 10) || count < 1 || count > 0xFFFF) return Result::badStep;
      repeats = static_cast<WORD>(count);
      *times = 0;
    }
    return sendNamedKey(argument, repeats) ? Result::passed : Result::badStep;
  }
  if (is(L"ctrl-c")) {
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? Result::passed : failed("Ctrl-C cannot be sent");
  }
  if (is(L"width")) return setWidth(argument);
  if (is(L"wait")) {
    if (*argument == 0) return Result::badStep;
    return waitUntil([&] { return windowShows(argument); }) ? Result::passed : failed("the text never showed");
  }
  if (is(L"row")) {
    wchar_t* equals = std::wcschr(argument, L'=');
    unsigned long row = 0;
    if (equals == nullptr) return Result::badStep;
    *equals = 0;
    if (!parseNumber(argument, row, 10) || row < 1) return Result::badStep;
    const wchar_t* want = equals + 1;
    return waitUntil([&] { return rowReads(static_cast<int>(row) - 1, want); }) ? Result::passed
                                                                                : failed("the row never read so");
  }
  if (is(L"cursor")) {
    wchar_t* comma = std::wcschr(argument, L',');
    unsigned long x = 0, y = 0;
    if (comma == nullptr) return Result::badStep;
    *comma = 0;
    if (!parseNumber(argument, x, 10) || !parseNumber(comma + 1, y, 10)) return Result::badStep;
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(consoleScreen, &info);
    const long atX = info.dwCursorPosition.X;
    const long atY = info.dwCursorPosition.Y - info.srWindow.Top;
    return atX == static_cast<long>(x) && atY == static_cast<long>(y) ? Result::passed
                                                                      : failed("the cursor stands elsewhere");
  }
  if (is(L"input-mode")) {
    DWORD bits = 0;
    bool on = false;
    if (!parseBits(argument, bits, on)) return Result::badStep;
    DWORD mode = 0;
    GetConsoleMode(consoleInput, &mode);
    if ((mode & bits) == (on ? bits : 0)) return Result::passed;
    char message[96];
    std::snprintf(message, sizeof message, "the input mode is %#lx", static_cast<unsigned long>(mode));
    return failed(message);
  }
  if (is(L"code-pages")) return compareState(false);
  if (is(L"exit")) return awaitExit(argument);
  if (is(L"kill")) return killProgram();
  if (is(L"timeout")) {
    unsigned long seconds = 0;
    if (!parseNumber(argument, seconds, 10) || seconds < 1 || seconds > 3600) return Result::badStep;
    waitMs = static_cast<DWORD>(seconds * 1000);
    return Result::passed;
  }
  if (is(L"sleep")) {
    unsigned long milliseconds = 0;
    if (!parseNumber(argument, milliseconds, 10)) return Result::badStep;
    Sleep(static_cast<DWORD>(milliseconds));
    return Result::passed;
  }
  return Result::badStep;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** steps = CommandLineToArgvW(GetCommandLineW(), &count);
  if (steps == nullptr) return 2;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  consoleInput = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
  consoleScreen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (consoleInput == INVALID_HANDLE_VALUE || consoleScreen == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(consoleInput, &mode)) {
    say("console_driver: no console\n");
    return 2;
  }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  int status = 0;
  for (int i = 1; i < count && status == 0; ++i) {
    // A step is taken apart where it stands; its words are kept for the report.
    static wchar_t words[4096];
    std::wcsncpy(words, steps[i], sizeof words / sizeof words[0] - 1);
    const Result result = runStep(steps[i]);
    if (result == Result::passed) continue;
    say("console_driver: step ");
    char number[16];
    std::snprintf(number, sizeof number, "%d", i);
    say(number);
    say(", '");
    sayWide(words, -1);
    say(result == Result::badStep ? "': not understood\n" : "': ");
    if (result == Result::failed) {
      say(failure);
      say("\n");
      showWindow();
    }
    status = result == Result::badStep ? 2 : 1;
  }
  if (status == 0 && running) {
    say("console_driver: the program still runs after the last step\n");
    status = 1;
  }
  if (running) TerminateProcess(program.hProcess, 1);
  LocalFree(steps);
  return status;
}
