#pragma once

#include <cstdint>

namespace qyx::canvas {

enum class StepDirection : uint8_t { Decrease, Increase };

}  // namespace qyx::canvas
