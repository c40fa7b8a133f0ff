// Loads any markup, shows it, and uses it. An input has up to three sections with a "~" between
// them: the markup, an attribute list for its first control, and the user's actions.
#include <string>

#include "tests/displayengine/toolkit/toolkit_bed.h"

namespace qyx::canvas {
namespace {

constexpr Size ScreenSize{256, 256};
constexpr size_t MaxActions = 40;

StringView TakeSection(StringView& input) {
  const StringView section = input.substr(0, input.find(u'~'));
  input.remove_prefix(std::min(section.size() + 1, input.size()));
  return section;
}

// Each action is a letter and two arguments.
void Act(ToolkitBed& bed, char16_t action, char16_t x, char16_t y) {
  switch (action) {
    case u'm':
      return bed.MovePointer({x, y});
    case u'h':
      return bed.MovePointer({x, y}, LeftButtonHeld);
    case u's':
      return bed.Press({static_cast<uint16_t>(x % 32), 0});
    case u'w':
      return bed.Wait(std::chrono::milliseconds{x});
    default:
      return bed.Press({0, x});
  }
}

void Run(StringView input) {
  ToolkitBed bed{ScreenSize};
  Control* first = bed.Show(TakeSection(input));
  ApplyAttributeList(first, TakeSection(input));
  bed.Pump();
  for (size_t count = 0; count < MaxActions && input.size() >= 3; ++count, input.remove_prefix(3))
    Act(bed, input[0], input[1], input[2]);

  bed.manager.Shutdown();
  bed.bed.Unload();
  VERIFY(bed.bed.memory.LiveAllocations() == 0);
}

}  // namespace
}  // namespace qyx::canvas

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qyx::canvas::Run(std::u16string(data, data + size));
  return 0;
}
