// The text files' cases that need POSIX itself: devices, FIFOs, another
// user, and the end of a process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "harness.h"
#include "platform/platform.h"

namespace {
TextFile file;  // static storage: its buffer is large
}  // namespace

TEST(TextFilePosix, FailedWritesAreReportedAndLeaveNothingBehind) {
  ScratchDir dir;
  ASSERT_EQ(symlink("/dev/full", "full"), 0);
  ASSERT_TRUE(openTextFile(file, "full", FileMode::append));
  writeText(file, "record\n");
  EXPECT_FALSE(commitTextFile(file));
  EXPECT_FALSE(closeTextFile(file));

  ASSERT_TRUE(openTextFile(file, "full", FileMode::write));
  std::string big(kTextFileBufferSize, 'x');
  writeText(file, big.data(), big.size());
  EXPECT_FALSE(flushTextFile(file));
  EXPECT_FALSE(closeTextFile(file));
}

// A log that would never end (a device, a FIFO without a writer) is no log
// to read; an ordinary read takes it all the same.
TEST(TextFilePosix, ReadingARegularFileOnly) {
  ScratchDir dir;
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  dir.write("plain", "a\r\n");
  ASSERT_EQ(symlink("plain", "link"), 0);
  EXPECT_FALSE(openTextFile(file, "zero", FileMode::readRegular));
  EXPECT_FALSE(openTextFile(file, "fifo", FileMode::readRegular));  // and does not wait for a writer
  for (const char* name : {"plain", "link"}) {
    ASSERT_TRUE(openTextFile(file, name, FileMode::readRegular)) << name;
    char line[8];
    ASSERT_TRUE(readTextLine(file, line, sizeof line));
    EXPECT_STREQ(line, "a\n");
    closeTextFile(file);
  }
  ASSERT_TRUE(openTextFile(file, "zero", FileMode::read));
  closeTextFile(file);
}

// A log that its owner may write but not read (mode 222) is still appended
// to, without the look at its last byte. Root reads everything, so the
// opening is done as another user.
TEST(TextFilePosix, AppendsToAFileThatIsWritableButNotReadable) {
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  dir.write("log", "old\r\n");
  ASSERT_EQ(chmod("log", 0222), 0);
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(chown("log", 65534, 65534), 0);  // the user nobody's file
  }
  pid_t child = fork();
  if (child == 0) {
    if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    if (open("log", O_RDONLY) >= 0) _exit(4);  // the case needs an unreadable file
    if (!openTextFile(file, "log", FileMode::append)) _exit(1);
    writeText(file, "new\n");
    _exit(commitTextFile(file) && closeTextFile(file) ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 4) << "the file could be read";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  chmod("log", 0644);
  EXPECT_EQ(dir.read("log"), "old\r\nnew\r\n");
}

// The end of the process, by endProcess or by a signal, cuts an unfinished
// all-or-nothing file back and writes out every other file.
TEST(TextFilePosix, TheEndOfTheProcessCutsBackUnfinishedFiles) {
  struct Case {
    const char* name;
    int signalNumber;  // 0: endProcess(1)
  } cases[] = {{"endProcess", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("sheet", "old\r\n");
    pid_t child = fork();
    if (child == 0) {
      startPlatform();
      static TextFile sheet;
      static TextFile report;
      if (!openTextFile(sheet, "sheet", FileMode::appendAllOrNothing)) _exit(9);
      if (!openTextFile(report, "report", FileMode::write)) _exit(9);
      writeText(sheet, "new\n");
      writeText(report, "report\n");
      flushTextFile(sheet);
      if (c.signalNumber == 0) endProcess(1);
      raise(c.signalNumber);
      _exit(8);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (c.signalNumber == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.name;
      EXPECT_EQ(dir.read("report"), "report\r\n") << c.name;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << c.name;  // dies of the same signal
    }
    EXPECT_EQ(dir.read("sheet"), "old\r\n") << c.name;
  }
}
