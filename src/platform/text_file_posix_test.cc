// The text files' cases that need POSIX itself: devices, FIFOs, another
// user, and the end of a process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/platform.h"

namespace {
TextFile file;  // static storage: its buffer is large

// Runs `body` in a child process, which it ends with _exit, and returns the
// child's status as waitpid gives it.
template <typename Body>
int statusOfChild(Body&& body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(127);  // a body that forgot to end the child
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}
}  // namespace

// A write beyond a file-size limit fails as a full disk does: reported, and
// nothing of it left. (In a child: the limit is the process's.)
TEST(TextFilePosix, FailedWritesAreReportedAndLeaveNothingBehind) {
  ScratchDir dir;
  dir.write("log", "old\r\n");
  const int status = statusOfChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    if (!openTextFile(file, "log", FileMode::appendAllOrNothing) || startJournal(file) != 0) _exit(9);
    struct rlimit limit = {8, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(9);
    writeText(file, "record\n");
    if (closeTextFile(file) || failureOf(file).step != FileStep::writing) _exit(1);
    if (std::string(reasonOf(failureOf(file))) != "File too large") _exit(2);
    if (access(kJournalName, F_OK) == 0) _exit(3);
    if (!openTextFile(file, "big", FileMode::write)) _exit(9);
    std::string big(kTextFileBufferSize, 'x');
    writeText(file, big.data(), big.size());
    if (flushTextFile(file) || closeTextFile(file)) _exit(4);
    _exit(0);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir.read("log"), "old\r\n");
}

// Something that is no regular file (a device, a FIFO) might never end, or
// never open: every mode refuses it at once, and a device is not emptied.
TEST(TextFilePosix, OnlyRegularFilesAndNeverAWait) {
  ScratchDir dir;
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  ASSERT_EQ(symlink("/dev/full", "full"), 0);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  dir.write("plain", "a\r\n");
  ASSERT_EQ(symlink("plain", "link"), 0);
  for (FileMode mode : {FileMode::read, FileMode::write, FileMode::append, FileMode::appendAllOrNothing}) {
    for (const char* name : {"zero", "full", "fifo"}) {
      EXPECT_FALSE(openTextFile(file, name, mode)) << name << " " << static_cast<int>(mode);
      EXPECT_EQ(failureOf(file).step, FileStep::opening);
    }
  }
  EXPECT_FALSE(openTextFile(file, "zero", FileMode::read));
  EXPECT_STREQ(reasonOf(failureOf(file)), "Not a regular file");
  for (const char* name : {"plain", "link"}) {
    ASSERT_TRUE(openTextFile(file, name, FileMode::read)) << name;
    char line[8];
    ASSERT_TRUE(readTextLine(file, line, sizeof line));
    EXPECT_STREQ(line, "a\n");
    closeTextFile(file);
  }
}

// A temporary file never writes through a link planted under its name, and
// the file it replaces keeps its permissions, whatever the umask.
TEST(TextFilePosix, TemporaryFilesAreMadeNew) {
  ScratchDir dir;
  dir.write("precious", "mine");
  ASSERT_EQ(symlink("precious", "tmp"), 0);
  dir.write("target", "old");
  ASSERT_EQ(chmod("target", 0644), 0);
  const mode_t mask = umask(077);
  const bool opened = openReplacement(file, "target", "tmp", Replace::synced);
  umask(mask);
  ASSERT_TRUE(opened);
  writeText(file, "new\n");
  ASSERT_TRUE(replaceWithTemporary(file));
  EXPECT_EQ(dir.read("precious"), "mine");
  EXPECT_EQ(dir.read("target"), "new\r\n");
  struct stat status;
  ASSERT_EQ(lstat("target", &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  EXPECT_FALSE(dir.exists("tmp"));
}

// A link named as the target is followed: the file it names is replaced,
// through a temporary file in that file's folder, and the link stays.
TEST(TextFilePosix, AReplaceFollowsALinkAndKeepsIt) {
  ScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory("kept"));
  dir.write("kept/report", "old");
  ASSERT_EQ(chmod("kept/report", 0640), 0);
  ASSERT_EQ(symlink("kept/report", "hop"), 0);
  ASSERT_EQ(symlink("hop", "OUTPUT"), 0);
  ASSERT_TRUE(openReplacement(file, "OUTPUT", "OUTPUT.TMP", Replace::unsynced));
  EXPECT_STREQ(file.name, "kept/OUTPUT.TMP");
  writeText(file, "new\n");
  ASSERT_TRUE(replaceWithTemporary(file));
  struct stat status;
  ASSERT_EQ(lstat("OUTPUT", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(dir.read("OUTPUT"), "new\r\n");
  ASSERT_EQ(stat("kept/report", &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_FALSE(dir.exists("kept/OUTPUT.TMP"));
  // A link to a device is no file to replace.
  ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  EXPECT_FALSE(openReplacement(file, "zero", "zero.tmp", Replace::synced));
  EXPECT_STREQ(reasonOf(failureOf(file)), "Not a regular file");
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
  const int status = statusOfChild([&] {
    if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    if (open("log", O_RDONLY) >= 0) _exit(4);  // the case needs an unreadable file
    if (!openTextFile(file, "log", FileMode::append)) _exit(1);
    writeText(file, "new\n");
    _exit(closeTextFile(file) ? 0 : 2);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 4) << "the file could be read";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  chmod("log", 0644);
  EXPECT_EQ(dir.read("log"), "old\r\nnew\r\n");
}

// The end of the process, by endProcess or by any signal that would end
// it, cuts an unfinished all-or-nothing file back (and its journal goes),
// removes a temporary file and writes out every other file.
TEST(TextFilePosix, TheEndOfTheProcessTruncatesUnfinishedFiles) {
  struct Case {
    const char* name;
    int signalNumber;  // 0: endProcess(1)
  } cases[] = {{"endProcess", 0},      {"SIGINT", SIGINT},     {"SIGTERM", SIGTERM},     {"SIGHUP", SIGHUP},
               {"SIGQUIT", SIGQUIT},   {"SIGPIPE", SIGPIPE},   {"SIGALRM", SIGALRM},     {"SIGUSR1", SIGUSR1},
               {"SIGUSR2", SIGUSR2},   {"SIGXCPU", SIGXCPU},   {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
               {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}, {"SIGSEGV", SIGSEGV},     {"SIGBUS", SIGBUS},
               {"SIGFPE", SIGFPE},     {"SIGILL", SIGILL},     {"SIGABRT", SIGABRT}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("sheet", "old\r\n");
    const int status = statusOfChild([&] {
      startPlatform();
      // A realtime signal that this system cannot hand to a program at all
      // (qemu keeps the last ones for itself): nothing to test.
      struct sigaction current;
      const bool realtime = c.signalNumber >= SIGRTMIN && c.signalNumber <= SIGRTMAX;
      if (realtime && (sigaction(c.signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_DFL)) _exit(7);
      static TextFile sheet;
      static TextFile report;
      static TextFile temporary;
      if (!openTextFile(sheet, "sheet", FileMode::appendAllOrNothing)) _exit(9);
      if (!openTextFile(report, "report", FileMode::write)) _exit(9);
      if (!openReplacement(temporary, "target", "tmp", Replace::synced)) _exit(9);
      if (startJournal(sheet) != 0) _exit(9);
      writeText(sheet, "new\n");
      writeText(report, "report\n");
      writeText(temporary, "half\n");
      flushTextFile(sheet);
      flushTextFile(temporary);
      if (c.signalNumber == 0) endProcess(1);
      raise(c.signalNumber);
      // Still here: a handler that did not end the process (a fault), or a
      // system that never delivered the signal (the sheet is as written).
      struct stat status;
      _exit(stat("sheet", &status) == 0 && status.st_size == 10 ? 7 : 8);
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 7) continue;
    if (c.signalNumber == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.name;
      EXPECT_EQ(dir.read("report"), "report\r\n") << c.name;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << c.name;  // dies of the same signal
    }
    EXPECT_EQ(dir.read("sheet"), "old\r\n") << c.name;
    EXPECT_FALSE(dir.exists(kJournalName)) << c.name;
    EXPECT_FALSE(dir.exists("tmp")) << c.name;
  }
}

// A signal ignored by whoever started the program stays ignored.
TEST(TextFilePosix, AnIgnoredSignalStaysIgnored) {
  ScratchDir dir;
  dir.write("sheet", "old\r\n");
  const int status = statusOfChild([&] {
    signal(SIGUSR1, SIG_IGN);
    startPlatform();
    static TextFile sheet;
    if (!openTextFile(sheet, "sheet", FileMode::appendAllOrNothing) || startJournal(sheet) != 0) _exit(9);
    writeText(sheet, "new\n");
    raise(SIGUSR1);
    _exit(closeTextFile(sheet) ? 0 : 1);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir.read("sheet"), "old\r\nnew\r\n");
}

// A standard descriptor that is closed at the start gets the null device,
// so the first file the program opens does not take its number.
TEST(TextFilePosix, ClosedStandardDescriptorsAreNotTakenByFiles) {
  ScratchDir dir;
  const int status = statusOfChild([&] {
    close(STDOUT_FILENO);
    startPlatform(ConsoleUse::outputOnly);
    static TextFile log;
    if (!openTextFile(log, "log", FileMode::append)) _exit(9);
    _exit(log.handle == STDOUT_FILENO ? 1 : 0);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
