// Lists the runs of bytes of `Setup` that no field claims, for whoever adds a setting.
#include <cstdio>

#include "include/setup_variable.h"

int main() {
  constexpr auto free = qyx::FreeRuns(qyx::PlacesOf(qyx::SetupFields), qyx::SetupVariable.size);
  std::printf("Free bytes of Setup (%zu bytes):\n", qyx::SetupVariable.size);
  for (size_t i = 0; i < free.count; ++i) {
    const qyx::SetupFieldPlace run = free.runs[i];
    if (run.width == 1)
      std::printf("  %4u          1 byte\n", run.offset);
    else
      std::printf("  %4u-%-4zu  %4u bytes\n", run.offset, run.End() - 1, run.width);
  }
}
