// What the benchmarks share: a run of a program timed, the tick log they
// time the program on, and the median they report.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

struct Sample {
  double seconds;
  double userSeconds;
  double systemSeconds;
  long peakKiB;
  int status;
  double cpuSeconds() const { return userSeconds + systemSeconds; }
};

// Runs argv in `dir` with `input` on standard input (/dev/null when there is
// none) and its output and its notes on standard error (a long log's "lines
// to look at") to /dev/null; returns its wall time, its processor
// time, its peak resident memory and its status.
inline Sample runIn(const std::string& dir, std::vector<std::string> argv, const std::string& input = "") {
  const std::string inputPath = input.empty() ? "/dev/null" : dir + "/.input";
  if (!input.empty()) std::ofstream(inputPath) << input;
  std::vector<char*> args;
  for (std::string& word : argv) args.push_back(word.data());
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open(inputPath.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto toSeconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {seconds, toSeconds(usage.ru_utime), toSeconds(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// A log of RECORDS records whose dates run round the calendar over and over
// (so nearly every line is one the check names) and whose ticks are drawn
// from -900 to 900 (never 0), the same log on every run.
inline void makeLog(const std::string& path, long records) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> tick(-900, 900);
  std::string bytes;
  char line[64];
  for (long i = 0; i < records; ++i) {
    int value = tick(random);
    if (value == 0) value = 300;
    int length = std::snprintf(line, sizeof line, "%02ld/%02ld/%02ld   %d\r\n", i % 12 + 1, i % 28 + 1, i % 100, value);
    bytes.append(line, static_cast<size_t>(length));
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
