// Arithmetic on all four channels of a pixel at once.
#pragma once

#include "include/window_manager.h"

namespace qyx::windows {

inline constexpr Color OpaqueAlpha = 0xFF000000;

// A pixel with 16 bits for each channel, so that it can be multiplied by a weight.
using WidePixel = uint64_t;

inline constexpr uint32_t FullWeight = 256;
inline constexpr WidePixel WideChannels = 0x00FF'00FF'00FF'00FF;
inline constexpr WidePixel WideHalves = 0x0080'0080'0080'0080;

constexpr WidePixel Spread(Color color) { return (color | WidePixel{color} << 24) & WideChannels; }
constexpr Color Pack(WidePixel pixel) { return static_cast<Color>(pixel | pixel >> 24); }

// Ends a sum of pixels whose weights add up to FullWeight.
constexpr WidePixel Normalize(WidePixel sum) { return (sum + WideHalves) >> 8 & WideChannels; }

constexpr uint32_t AlphaOf(Color color) { return color >> 24; }
constexpr uint32_t WeightOf(uint32_t alpha) { return alpha + (alpha >> 7); }

// An opaque colour laid over `below` with the given alpha.
constexpr Color Mix(Color below, WidePixel above, uint32_t alpha) {
  const uint32_t weight = WeightOf(alpha);
  return Pack(Normalize(above * weight + Spread(below) * (FullWeight - weight)));
}

}  // namespace qyx::windows
