// Report printing, menu choice 3, run end to end through pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace {
std::string columns(const std::string& text) { return "\n" + text; }
const std::string kBlankLine = columns(std::string(29, ' '));
RunResult print() { return runProgram("34"); }
}  // namespace

TEST(Printing, EvaluatedReportGoesOutFieldByField) {
  ScratchDir dir;
  std::string log;
  for (int day = 1; day <= 24; ++day)
    log += "01/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/93   300\r\n";
  dir.write("TICK.PRN", log);
  RunResult run = runProgram("234");
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(run.out, std::string(kMenuText) + kMenuText + kMenuText);  // nothing on the screen
  std::string prn = dir.read(kPrinterFile);
  ASSERT_EQ(prn.size(), 26 * 30u);
  EXPECT_EQ(prn.substr(0, 60), columns("       Date    Tick Indicator") + kBlankLine);
  EXPECT_EQ(prn.substr(60, 30), columns("   01/01/93     300          "));
  EXPECT_EQ(prn.substr(prn.size() - 30), columns("   01/24/93     300    0.0000"));
  EXPECT_EQ(prn.find('\r'), std::string::npos);
}

TEST(Printing, OddReportFiles) {
  struct Case {
    const char* name;
    std::string report;
    std::string printed;
  } cases[] = {
      {"empty", "", ""},
      {"header only", "   Date        Tick   Indicator\r\n", columns("       Date    Tick Indicator")},
      {"no last line end", "a b c", columns("          a       b         c")},
      {"fewer fields after three", "a b c\r\nd\r\n",
       columns("          a       b         c") + columns("          d                  ")},
      {"58 characters", std::string(58, 'x') + "\r\n", columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx")},
      {"59 characters", std::string(59, 'x') + "\r\n", columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx") + kBlankLine},
      {"60 characters", std::string(60, 'x') + "\r\n",
       columns("xxxxxxxxxxx xxxxxxx xxxxxxxxx") + columns("          x                  ")},
      {"end-of-file mark",
       "a\r\n\x1A"
       "b\r\n",
       columns("          a                  ")},
      {"zero byte", std::string("a\0b c\r\nd\r\n", 9),
       columns("          a                  ") + columns("          d                  ")},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("OUTPUT", c.report);
    RunResult run = print();
    EXPECT_EQ(run.status, 52) << c.name;
    EXPECT_EQ(dir.read(kPrinterFile), c.printed) << c.name;
    EXPECT_EQ(dir.exists(kPrinterFile), !c.printed.empty()) << c.name;
  }
}

TEST(Printing, TwoPrintsGiveTheReportTwice) {
  ScratchDir dir;
  dir.write("OUTPUT", "   Date        Tick   Indicator\r\n\r\n   01/04/93     300");
  std::string once = columns("       Date    Tick Indicator") + kBlankLine + columns("   01/04/93     300          ");
  EXPECT_EQ(runProgram("334").status, 52);
  EXPECT_EQ(dir.read(kPrinterFile), once + once);
  EXPECT_EQ(print().status, 52);  // PRN only grows
  EXPECT_EQ(dir.read(kPrinterFile), once + once + once);
}

TEST(Printing, Failures) {
  {
    ScratchDir dir;
    RunResult run = print();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, std::string(kMenuText) + "Can't open OUTPUT file.\n");
    EXPECT_FALSE(dir.exists(kPrinterFile));
  }
  // The printer stream may be any file: a device is written to, and its
  // failures named.
  struct Case {
    Obstacle obstacle;
    const char* message;
  } cases[] = {{Obstacle::directory, "Error opening "}, {Obstacle::fullDisk, "Error writing "}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("OUTPUT", "a b c\r\n");
    ASSERT_TRUE(placeObstacle(kPrinterFile, c.obstacle));
    RunResult run = print();
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, std::string(kMenuText) + c.message + kPrinterFile + " file.\n");
  }
}

// A report that is no regular file would never end (a device) or never
// open (a FIFO without a writer): refused at once. A read error stops the
// printout where it came, and says so.
TEST(Printing, AReportThatCannotBeReadIsNamed) {
  struct Case {
    const char* report;  // a device, "fifo", or "/proc/self/mem": a file whose reads fail
    const char* message;
  } cases[] = {
      {"/dev/zero", "Can't open OUTPUT file.\n"},
      {"fifo", "Can't open OUTPUT file.\n"},
      {"/proc/self/mem", "Error reading OUTPUT file.\n"},
  };
  for (const Case& c : cases) {
    if (windowsProgram() && c.report[1] != 'p') continue;  // devices and FIFOs are POSIX's
    ScratchDir dir;
    if (std::string(c.report) == "fifo") {
      ASSERT_EQ(mkfifo("OUTPUT", 0644), 0);
    } else {
      ASSERT_EQ(symlink(c.report, "OUTPUT"), 0);
    }
    RunResult run = print();
    EXPECT_EQ(run.status, 1) << c.report;
    EXPECT_EQ(run.out, std::string(kMenuText) + c.message) << c.report;
    EXPECT_FALSE(dir.exists(kPrinterFile)) << c.report;
  }
}

// The printer stream is opened for each print: a printout after the last
// one was sent and moved away goes to a new PRN.
TEST(Printing, EachPrintGoesToThePrinterStreamOfItsTime) {
  ScratchDir dir;
  dir.write("OUTPUT", "a b c\r\n");
  const std::string once = columns("          a       b         c");
  ASSERT_EQ(mkfifo("keys", 0600), 0);
  RunOptions options;
  options.inputFile = "keys";
  Started program = startProgram("", {}, options);
  FILE* keys = std::fopen("keys", "w");
  ASSERT_NE(keys, nullptr);
  std::fputs("3", keys);
  std::fflush(keys);
  for (int wait = 0; wait < 1000 && dir.read(kPrinterFile) != once; ++wait) usleep(10000);
  ASSERT_EQ(dir.read(kPrinterFile), once);
  ASSERT_EQ(rename(kPrinterFile, "sent"), 0);
  std::fputs("34", keys);
  std::fclose(keys);
  RunResult run = waitFor(program);
  EXPECT_EQ(run.status, 52);
  EXPECT_EQ(dir.read("sent"), once);
  EXPECT_EQ(dir.read(kPrinterFile), once);
}

// A spooler's FIFO as the printer stream: a print reaches the process that
// reads it; with no process reading it the print fails at once (the
// program is no reader of its own: it opens the stream write-only), and
// a reader that stops reading fails it once the stream has taken nothing
// for ten seconds, rather than holding the program for ever.
TEST(Printing, AFifoThatNobodyReadsIsNoPrinter) {
  if (windowsProgram()) GTEST_SKIP() << "FIFOs are POSIX's";
  // More than a pipe holds (64 KiB): 3000 lines, 90,000 bytes printed.
  std::string report;
  std::string printed;
  for (int i = 0; i < 3000; ++i) {
    report += "01/02/93     300   0.3330\r\n";
    printed += columns("   01/02/93     300    0.3330");
  }
  enum class Reader { none, reads, stops };
  struct Case {
    const char* name;
    Reader reader;
    std::vector<std::string> args;
    int status;
    std::string err;  // or, at the menu, what follows the menu
  } cases[] = {
      {"no reader, print", Reader::none, {"print"}, 1, "zephalon: cannot write PRN: no process reads it\n"},
      {"no reader, choice 3", Reader::none, {}, 1, "Error opening PRN file.\n"},
      {"a reader that reads it all", Reader::reads, {"print"}, 0, ""},
      {"a reader that stops reading",
       Reader::stops,
       {"print"},
       1,
       "zephalon: cannot write PRN: it took nothing for 10 seconds\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("OUTPUT", report);
    ASSERT_EQ(mkfifo("PRN", 0644), 0);
    pid_t reader = -1;
    int stopped = -1;
    if (c.reader == Reader::reads) {
      reader = fork();
      if (reader == 0) {
        // A reader from now on; "received" says so. Until the print has
        // come and gone, an end of the stream is only a print not yet begun.
        const int in = open("PRN", O_RDONLY | O_NONBLOCK);
        const int out = open("received", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char bytes[4096];
        size_t total = 0;
        for (int idle = 0; idle < 30000;) {
          const ssize_t got = read(in, bytes, sizeof bytes);
          if (got > 0) {
            if (write(out, bytes, static_cast<size_t>(got)) != got) _exit(1);
            total += static_cast<size_t>(got);
          } else if (got == 0 && total > 0) {
            _exit(0);
          } else {
            usleep(1000);
            ++idle;
          }
        }
        _exit(2);
      }
      for (int wait = 0; wait < 5000 && !dir.exists("received"); ++wait) usleep(1000);
    } else if (c.reader == Reader::stops) {
      stopped = open("PRN", O_RDONLY | O_NONBLOCK);
      ASSERT_GE(stopped, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = runProgram(c.args.empty() ? "34" : "", c.args);
    const auto took = std::chrono::steady_clock::now() - start;
    if (stopped >= 0) close(stopped);
    if (reader > 0) waitpid(reader, nullptr, 0);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    if (c.args.empty()) {
      EXPECT_EQ(run.out, std::string(kMenuText) + c.err) << c.name;
    } else {
      EXPECT_EQ(run.err, c.err) << c.name;
    }
    if (c.reader == Reader::reads) {
      EXPECT_EQ(dir.read("received"), printed) << c.name;
    }
    if (c.reader == Reader::stops) {
      EXPECT_GE(took, std::chrono::seconds(10)) << c.name;
      EXPECT_LT(took, std::chrono::seconds(30)) << c.name;
    } else if (c.reader == Reader::none) {
      EXPECT_LT(took, std::chrono::seconds(5)) << c.name << " waited";
    }
  }
}
