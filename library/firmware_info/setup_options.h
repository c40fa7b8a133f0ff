// The start of the main `Setup` variable. Reading it needs VarLibConstructor.
#pragma once

#include <array>
#include <utility>

#include "include/setup_variable.h"
#include "platform/runtime/result.h"

namespace qyx {

// Read with the fields of `SetupFields` that end within it.
using SetupVariableHead = std::array<uint8_t, 230>;

// Whether a field of `Setup` can be read from the head.
constexpr bool LiesInSetupHead(SetupFieldPlace field) {
  return field.End() <= sizeof(SetupVariableHead);
}

// EFI_BAD_BUFFER_SIZE for a variable that is shorter.
Result<SetupVariableHead> CopySetupVariable();

// Whether `Setup` asks for the panel's own resolution, as the display engine and the badging
// driver both read it. Needs no constructor; fails as the variable's read fails.
Result<bool> UsesNativeResolution();

inline constexpr uint8_t DefaultSetupOption121 = std::to_underlying(SetupOption121::Standard);

// A build setting of the caller.
enum class Option121Source : uint8_t { Fixed, Setup };

// The default unless the source is `Setup` and the variable can be read.
uint8_t GetSetupOption121(Option121Source source = Option121Source::Fixed);

}  // namespace qyx
