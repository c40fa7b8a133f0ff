// Lists the runs of bytes of `Setup` that no field claims, for whoever adds a setting.
#include <cstdio>

#include "include/setup_variable.h"

int main() {
  constexpr auto free = qyx::FreeRuns(qyx::PlacesOf(qyx::SetupFields), qyx::SetupVariable.size);
  // The bytes before the board's first field are the platform's, whose firmware has settings of its
  // own there that no driver here names.
  constexpr uint16_t boardsOwn = qyx::SetupFields.language.offset;
  std::printf("Free bytes of Setup (%zu bytes); the board's own begin at %u:\n",
              qyx::SetupVariable.size, boardsOwn);
  for (size_t i = 0; i < free.count; ++i) {
    const qyx::SetupFieldPlace run = free.runs[i];
    const char* owner = run.End() <= boardsOwn ? "  (the platform's)" : "";
    if (run.width == 1)
      std::printf("  %4u          1 byte%s\n", run.offset, owner);
    else
      std::printf("  %4u-%-4zu  %4u bytes%s\n", run.offset, run.End() - 1, run.width, owner);
  }
}
