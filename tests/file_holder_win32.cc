// Another program that holds a file open, as a spreadsheet or an editor
// holds one on Windows: it opens NAME, runs PROGRAM with its arguments on
// its own standard handles while it holds it, and ends with PROGRAM's exit
// status.
//
//   file_holder.exe SHARING NAME PROGRAM [ARGUMENT...]
//
// SHARING is what others may do with NAME meanwhile: "none" (nothing, as a
// program that keeps its file to itself), or "read" (read it, as a
// spreadsheet lets them). Status 125: NAME could not be opened, or PROGRAM
// not started.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

int main() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr || count < 4) {
    std::fprintf(stderr, "usage: file_holder.exe none|read NAME PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  const DWORD sharing = std::wcscmp(words[1], L"read") == 0 ? FILE_SHARE_READ : 0;
  HANDLE held = CreateFileW(words[2], GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file_holder: cannot open %ls: error %lu\n", words[2], GetLastError());
    return 125;
  }
  // The program's command line, each word quoted (the tests' words hold no
  // quote).
  std::wstring line;
  for (int i = 3; i < count; ++i) {
    if (i > 3) line += L' ';
    line += L'"';
    line += words[i];
    line += L'"';
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION program = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &program)) {
    std::fprintf(stderr, "file_holder: cannot start %ls: error %lu\n", words[3], GetLastError());
    return 125;
  }
  WaitForSingleObject(program.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(program.hProcess, &status);
  CloseHandle(held);
  return static_cast<int>(status);
}
