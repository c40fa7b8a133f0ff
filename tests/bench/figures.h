// What a benchmark tells `./qyx bench`, which gathers the figures into one table.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qyx::test {

// For a figure that has no goal, or whose floor is not known.
inline constexpr double None = -1;

// `floor` is the least that the work can cost.
inline void ReportFigure(const char* what, double value, double atMost, double floor = None) {
  std::printf("Figure: %s = %.2f", what, value);
  if (atMost != None)
    std::printf(", at most %g", atMost);
  if (floor != None)
    std::printf(", floor %g", floor);
  std::printf("\n");
}

// For what holds on any machine, however busy. Ends the program, so that ./qyx bench fails.
inline void Require(bool condition, const char* promise) {
  if (!condition) {
    std::fprintf(stderr, "Not kept: %s\n", promise);
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace qyx::test
