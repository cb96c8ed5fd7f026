// Checks the trend step for every previous trend and every tick, all 2^32
// pairs, against the decimal rule and, where long double has a 64-bit
// significand, against the extended-precision arithmetic itself.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "evaluation/trend.h"
#include "trend_reference.h"

int main() {
  std::atomic<long> mismatches{0};
  std::atomic<int> nextPrevious{INT16_MIN};
  auto start = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (int previous; (previous = nextPrevious++) <= INT16_MAX;) {
      auto p = static_cast<int16_t>(previous);
      for (int tick = INT16_MIN; tick <= INT16_MAX; ++tick) {
        auto t = static_cast<int16_t>(tick);
        int16_t step = trendStep(p, t);
        bool agrees = step == decimalTrendStep(p, t) && (!kHaveExtendedPrecision || step == extendedTrendStep(p, t));
        if (!agrees && mismatches++ < 10) std::printf("mismatch: previous %d, tick %d: %d\n", previous, tick, step);
      }
    }
  };
  unsigned count = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("trend sweep: 4294967296 pairs, %s, %ld mismatches, %.1f s on %u threads\n",
              kHaveExtendedPrecision ? "decimal rule and 64-bit-significand arithmetic" : "decimal rule",
              mismatches.load(), seconds, count);
  return mismatches == 0 ? 0 : 1;
}
