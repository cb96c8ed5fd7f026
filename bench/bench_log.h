// What the benchmarks share: the tick log they time the program on, and
// the median they report.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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
