// Times `zephalon import` of every day from 1969 to 2068 (36,525 lines, the
// most one import can add) against `zephalon evaluate` of the log it makes,
// and `zephalon export` and `zephalon check` (of a log with nothing to look
// at) against the evaluation of the same log, side by side in each round;
// with the peak memory of an import of a tenth of the
// lines beside that of the whole, to show it does not grow with the file.
// Then export and evaluation of a log of many records (the last argument).
//
//   import_export_bench PROGRAM [RECORDS]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

bool isLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// A data source's export of every `step`th day from 1969 to 2068: a header,
// ISO dates and closes with a fraction of zeros.
void makeReadings(const std::string& path, int step) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::mt19937 random(42);
  std::uniform_int_distribution<int> tick(-900, 900);
  std::string bytes = "Date,Open,High,Low,Close,Adj Close,Volume\n";
  char line[128];
  int day = 0;
  for (int year = 1969; year <= 2068; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int days = month == 2 && isLeap(year) ? 29 : kDays[month - 1];
      for (int d = 1; d <= days; ++d) {
        int value = tick(random);
        if (value == 0) value = 300;
        if (day++ % step != 0) continue;
        int length = std::snprintf(line, sizeof line, "%04d-%02d-%02d,1,2,3,%d.00,4,5\n", year, month, d, value);
        bytes.append(line, static_cast<size_t>(length));
      }
    }
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

void clear(const std::string& dir) {
  for (const char* name : {"TICK.PRN", "OUTPUT", "SPRDSHT.FIL", "TICKS.CSV"}) std::filesystem::remove(dir + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [RECORDS]\n", argv[0]);
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const long records = argc > 2 ? std::atol(argv[2]) : 1000000;
  const std::string dir = (std::filesystem::temp_directory_path() / "zephalon-import-bench").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  makeReadings(dir + "/all.csv", 1);
  makeReadings(dir + "/tenth.csv", 10);
  constexpr int kRounds = 15;

  // Ratios are medians of the ratio within each round, whose runs meet the
  // same state of this machine.
  std::vector<double> importTimes, evalTimes, exportTimes, checkTimes, importRatios, exportRatios, checkRatios,
      importCpu, evalCpu, exportCpu;
  long importPeak = 0, tenthPeak = 0, evalPeak = 0, exportPeak = 0;
  for (int round = 0; round < kRounds; ++round) {
    clear(dir);
    const Sample tenth = runIn(dir, {program, "import", "tenth.csv"});
    tenthPeak = std::max(tenthPeak, tenth.peakKiB);
    clear(dir);
    const Sample imported = runIn(dir, {program, "import", "all.csv"});
    const Sample evaluated = runIn(dir, {program, "evaluate"});
    const Sample exported = runIn(dir, {program, "export"});
    const Sample checked = runIn(dir, {program, "check"});
    if (tenth.status != 0 || imported.status != 0 || evaluated.status != 0 || exported.status != 0 ||
        checked.status != 0) {
      std::fprintf(stderr, "a run failed: import %d, evaluate %d, export %d, check %d\n", imported.status,
                   evaluated.status, exported.status, checked.status);
      return 1;
    }
    importTimes.push_back(imported.seconds);
    evalTimes.push_back(evaluated.seconds);
    exportTimes.push_back(exported.seconds);
    importRatios.push_back(imported.seconds / evaluated.seconds);
    exportRatios.push_back(exported.seconds / evaluated.seconds);
    checkTimes.push_back(checked.seconds);
    checkRatios.push_back(checked.seconds / evaluated.seconds);
    importCpu.push_back(imported.cpuSeconds());
    evalCpu.push_back(evaluated.cpuSeconds());
    exportCpu.push_back(exported.cpuSeconds());
    importPeak = std::max(importPeak, imported.peakKiB);
    evalPeak = std::max(evalPeak, evaluated.peakKiB);
    exportPeak = std::max(exportPeak, exported.peakKiB);
  }
  std::printf("every day from 1969 to 2068 (36,525 lines, a log of %ju bytes):\n",
              static_cast<uintmax_t>(std::filesystem::file_size(dir + "/TICK.PRN")));
  std::printf("  import %.2f ms (%.2fx), evaluation %.2f ms, export %.2f ms (%.2fx)\n", median(importTimes) * 1e3,
              median(importRatios), median(evalTimes) * 1e3, median(exportTimes) * 1e3, median(exportRatios));
  std::printf("  check %.2f ms (%.2fx), nothing to look at\n", median(checkTimes) * 1e3, median(checkRatios));
  std::printf("  processor time (user and system): import %.2f ms, evaluation %.2f ms, export %.2f ms\n",
              median(importCpu) * 1e3, median(evalCpu) * 1e3, median(exportCpu) * 1e3);
  std::printf("  peak memory: import %ld KiB (of a tenth of the lines: %ld KiB), evaluation %ld KiB, export %ld KiB\n",
              importPeak, tenthPeak, evalPeak, exportPeak);

  // Export against evaluation of a long log, each writing new files, as in
  // the rounds above: a file replaced is freed by the run that replaces it,
  // which for the 37 MB of TICKS.CSV costs more than a tenth of the export.
  clear(dir);
  makeLog(dir + "/TICK.PRN", records);
  evalTimes.clear();
  exportTimes.clear();
  exportRatios.clear();
  evalCpu.clear();
  exportCpu.clear();
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(dir + "/OUTPUT");
    std::filesystem::remove(dir + "/SPRDSHT.FIL");
    std::filesystem::remove(dir + "/TICKS.CSV");
    const Sample evaluated = runIn(dir, {program, "evaluate"});
    const Sample exported = runIn(dir, {program, "export"});
    evalTimes.push_back(evaluated.seconds);
    exportTimes.push_back(exported.seconds);
    exportRatios.push_back(exported.seconds / evaluated.seconds);
    evalCpu.push_back(evaluated.cpuSeconds());
    exportCpu.push_back(exported.cpuSeconds());
  }
  std::printf("%ld records: evaluation %.1f ms, export %.1f ms (%.2fx); TICKS.CSV %ju bytes\n", records,
              median(evalTimes) * 1e3, median(exportTimes) * 1e3, median(exportRatios),
              static_cast<uintmax_t>(std::filesystem::file_size(dir + "/TICKS.CSV")));
  std::printf("  processor time (user and system): evaluation %.1f ms, export %.1f ms\n", median(evalCpu) * 1e3,
              median(exportCpu) * 1e3);
  std::printf("(the export syncs TICKS.CSV before it replaces the old one; the evaluation syncs SPRDSHT.FIL only)\n");
  std::printf("(x: median of the ratios to the evaluation within each round of %d)\n", kRounds);
  std::filesystem::remove_all(dir);
  return 0;
}
