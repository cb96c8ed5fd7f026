// Times a whole evaluation (menu choice 2 through a pipe) against `cp` of
// the same tick log, side by side in one run, and reports the peak memory of
// the evaluation for two log lengths. With IO_FLOOR, also times that program
// writing as many bytes as the evaluation did: the cost of the I/O alone.
//
//   evaluation_bench PROGRAM [IO_FLOOR] [RECORDS...]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [RECORDS...]\n", argv[0]);
    return 2;
  }
  std::string program = std::filesystem::absolute(argv[1]).string();
  std::string floorProgram;
  std::vector<long> lengths;
  for (int i = 2; i < argc; ++i) {
    if (std::atol(argv[i]) > 0) {
      lengths.push_back(std::atol(argv[i]));
    } else {
      floorProgram = std::filesystem::absolute(argv[i]).string();
    }
  }
  if (lengths.empty()) lengths = {100000, 1000000};

  std::string dir = (std::filesystem::temp_directory_path() / "zephalon-bench").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  constexpr int kRounds = 15;
  // Two cases, each fair to both programs. New files: the copy and the
  // report do not exist yet. Replacing files: each program overwrites what
  // it wrote the round before, as a daily evaluation replaces OUTPUT; the
  // system then also frees the old blocks. Ratios are medians of the ratio
  // within each round, whose two runs meet the same state of this machine,
  // whose timings wander.
  std::printf("%10s %10s %10s %10s %12s %8s %8s %12s %12s %12s\n", "records", "log bytes", "files", "cp", "evaluation",
              "ratio", "ratio*", "eval user", "eval system", "peak memory");
  for (long records : lengths) {
    makeLog(dir + "/TICK.PRN", records);
    auto logBytes = std::filesystem::file_size(dir + "/TICK.PRN");
    for (bool replacing : {false, true}) {
      std::vector<double> copyTimes, evalTimes, ratios, userTimes, systemTimes, floorTimes;
      long peak = 0;
      for (int round = 0; round < kRounds; ++round) {
        if (!replacing || round == 0) std::filesystem::remove(dir + "/TICK.COPY");
        copyTimes.push_back(runIn(dir, {"cp", "TICK.PRN", "TICK.COPY"}, "").seconds);
        if (!replacing || round == 0) std::filesystem::remove(dir + "/OUTPUT");
        std::filesystem::remove(dir + "/SPRDSHT.FIL");
        Sample eval = runIn(dir, {program}, "24");
        evalTimes.push_back(eval.seconds);
        ratios.push_back(eval.seconds / copyTimes.back());
        userTimes.push_back(eval.userSeconds);
        systemTimes.push_back(eval.systemSeconds);
        peak = std::max(peak, eval.peakKiB);
        if (!floorProgram.empty() && !replacing) {
          std::string reportBytes = std::to_string(std::filesystem::file_size(dir + "/OUTPUT"));
          std::string sheetBytes = std::to_string(std::filesystem::file_size(dir + "/SPRDSHT.FIL"));
          std::filesystem::remove(dir + "/OUTPUT");
          std::filesystem::remove(dir + "/SPRDSHT.FIL");
          floorTimes.push_back(runIn(dir, {floorProgram, reportBytes, sheetBytes}, "24").seconds);
        }
      }
      double copy = median(copyTimes);
      double eval = median(evalTimes);
      std::printf("%10ld %10ju %10s %7.1f ms %9.1f ms %7.2fx %7.2fx %9.1f ms %9.1f ms %8ld KiB\n", records,
                  static_cast<uintmax_t>(logBytes), replacing ? "replacing" : "new", copy * 1e3, eval * 1e3,
                  eval / copy, median(ratios), median(userTimes) * 1e3, median(systemTimes) * 1e3, peak);
      if (!floorTimes.empty()) {
        std::printf("%10s %10s %10s %10s %9.1f ms %7.2fx %8s   (the same I/O, computing nothing)\n", "", "", "", "",
                    median(floorTimes) * 1e3, median(floorTimes) / copy, "");
      }
    }
    // The check remembers every day of the window it has seen, not every
    // record: its memory stays the same however long the log.
    std::printf("%10s %10s %10s %10s %12s %8s %8s %12s %12s %8ld KiB   (check)\n", "", "", "", "", "", "", "", "", "",
                runIn(dir, {program, "check"}, "").peakKiB);
  }
  std::printf("ratio: of the medians; ratio*: median of the ratios within each round\n");

  // The subcommands against the evaluation of the same log,
  // alternately in each round: the chart, the check, and the chart's file
  // size. The log's dates run round the calendar over and over, so the
  // check names nearly every line (a day seen above, a date earlier than
  // the one before): the most it ever writes.
  const long records = lengths.back();
  makeLog(dir + "/TICK.PRN", records);
  std::vector<double> evalTimes, chartTimes, checkTimes, chartRatios, checkRatios;
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(dir + "/OUTPUT");
    std::filesystem::remove(dir + "/SPRDSHT.FIL");
    evalTimes.push_back(runIn(dir, {program}, "24").seconds);
    chartTimes.push_back(runIn(dir, {program, "chart"}, "").seconds);
    checkTimes.push_back(runIn(dir, {program, "check"}, "").seconds);
    chartRatios.push_back(chartTimes.back() / evalTimes.back());
    checkRatios.push_back(checkTimes.back() / evalTimes.back());
  }
  std::printf(
      "\n%10ld records: evaluation %.1f ms, chart %.1f ms (%.2fx), check %.1f ms (%.2fx); CHART.SVG %ju bytes\n",
      records, median(evalTimes) * 1e3, median(chartTimes) * 1e3, median(chartRatios), median(checkTimes) * 1e3,
      median(checkRatios), static_cast<uintmax_t>(std::filesystem::file_size(dir + "/CHART.SVG")));
  std::printf("(x: median of the ratios to the evaluation within each round)\n");
  std::filesystem::remove_all(dir);
  return 0;
}
