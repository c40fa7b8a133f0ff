// What a benchmark tells `./qyx bench`, which gathers the figures into one table.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qyx::test {

inline void ReportFigure(const char* what, double value, double atMost) {
  std::printf("Figure: %s = %.2f, at most %g\n", what, value, atMost);
}

// For what holds on any machine, however busy. Ends the program, so that ./qyx bench fails.
inline void Require(bool condition, const char* promise) {
  if (!condition) {
    std::fprintf(stderr, "Not kept: %s\n", promise);
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace qyx::test
