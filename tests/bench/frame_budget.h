// The cost of drawing in copies of one frame, a unit that means the same on a fast and a slow
// machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "include/geometry.h"
#include "tests/bench/figures.h"

namespace qyx::test {

inline constexpr Size FullHd{1920, 1080};

inline double SecondsOf(auto&& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>{std::chrono::steady_clock::now() - start}.count();
}

// Runs the benchmark's loop, and reports and answers what `action` costs. The action and the copy
// take turns and the fastest of each counts, so that other work on the machine affects both alike.
inline double MeasureFrameCopies(benchmark::State& state, auto&& action) {
  const std::vector<uint32_t> source(size_t{FullHd.width} * FullHd.height, 0x123456);
  std::vector<uint32_t> target(source.size());
  const auto copyFrame = [&] {
    std::memcpy(target.data(), source.data(), source.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(target.data());
  };

  double fastestAction = 1e9;
  double fastestCopy = 1e9;
  for (auto _ : state) {
    fastestAction = std::min(fastestAction, SecondsOf(action));
    state.PauseTiming();
    fastestCopy = std::min(fastestCopy, SecondsOf(copyFrame));
    state.ResumeTiming();
  }
  return state.counters["frame_copies"] = fastestAction / fastestCopy;
}

}  // namespace qyx::test
