// Helpers of the tests: a scratch directory to work in, and a way to run the
// built program there with given input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes a fresh directory, works in it while it lives, then removes it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

// What stands in the way of a file: a directory of its name (it cannot be
// opened), a link to /dev/full (every write fails as on a full disk; the
// program's own files refuse a device, so this is for the printer stream),
// or a link to /proc/self/mem (a regular file whose reads fail).
enum class Obstacle { directory, fullDisk, unreadable };
// Puts `obstacle` in the current directory under `name`; false if it could
// not be made.
bool placeObstacle(const char* name, Obstacle obstacle);

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

// How the program is started, beyond its input and arguments.
struct RunOptions {
  // A limit on the size of every file the program writes (a full disk for
  // each file that would grow past it), or -1 for none.
  long long fileSizeLimit = -1;
  // Standard output into this file (such as /dev/full) instead of a pipe.
  std::string outputFile;
  // Standard output or standard error closed.
  bool outputClosed = false;
  bool errorClosed = false;
  // Standard input from this file (a FIFO the test writes, say) instead of
  // the input given.
  std::string inputFile;
  // A limit on the descriptors the program may hold open, or -1 for none.
  int openFileLimit = -1;
};

// Runs the program in the current directory with `input` as its standard
// input (a file, so no terminal) and the arguments `args`, and collects its
// standard output and standard error. A program still running after a
// minute is ended by SIGALRM (status 142).
RunResult runProgram(const std::string& input, const std::vector<std::string>& args = {},
                     const RunOptions& options = {});

// A program started and not yet waited for: its input given at the start,
// its output collected by waitFor.
struct Started {
  int pid = -1;
  int outFd = -1;
  std::string inputPath;
  std::string errorPath;
  std::string seen;  // what waitForOutput has read of its output so far
};
Started startProgram(const std::string& input, const std::vector<std::string>& args = {},
                     const RunOptions& options = {});
RunResult waitFor(Started& started);

// Closes the test's end of the started program's standard output: the
// program's next write to it finds a pipe that nobody reads.
void closeOutput(Started& started);

// Reads the started program's standard output as it comes until `text`
// stands in it `times` times; false when that has not come within 20
// seconds. waitFor's output begins with what was read here.
bool waitForOutput(Started& started, const std::string& text, int times = 1);

// Keys typed in turns: a FIFO that a program started with
// RunOptions::inputFile set to `path` reads as its standard input.
class TypedKeys {
 public:
  explicit TypedKeys(const std::string& path);
  ~TypedKeys();
  // Starts the program with `args`, its standard input these keys.
  Started start(const std::vector<std::string>& args = {}) const;
  void type(const std::string& keys);  // opens the FIFO at the first keys
  void close();                        // the end of input

 private:
  std::string path_;
  int fd_ = -1;
};

// Whether the program under test is the Windows build (under wine).
bool windowsProgram();

// Runs the program in the current directory on a terminal of its own (a
// pseudo-terminal of 80 by 24, with its usual settings), with TERM set to
// `term` (unset for nullptr). Once the first menu is on the screen and the
// program reads its key, `keys` are typed all at once; `out` gets everything the terminal was sent,
// echoes included. POSIX only.
RunResult runProgramOnTerminal(const std::string& keys, const char* term);

// Reads a file of the tests' data directory.
std::string testData(const std::string& name);

// A log of `count` records on days that follow one another (28 to a
// month), with ticks that swing both ways.
std::string swingingLog(int count);

// The note show and evaluate end with on standard error, from zephalon
// check's count of the lines to look at in the log of the current
// directory: "" when there are none.
std::string linesNoteOfCheck();

// The CRC-32 of `bytes` reckoned bit by bit: the tests' own, apart from the
// program's table (text/crc32.h), for the journals they write by hand.
uint32_t bitwiseCrc32(const std::string& bytes);

// The menu as the program writes it, once per pass.
extern const char* const kMenuText;

// The printer stream's file of the program under test: PRN, or PRINTER.TXT for
// the Windows build.
extern const char* const kPrinterFile;
