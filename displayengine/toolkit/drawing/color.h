// Colours as red, green and blue, and as hue, saturation and value.
#pragma once

#include <bit>

#include "include/window_manager.h"
#include "platform/uefi/graphics.h"

namespace qyx::canvas {

inline constexpr Color AlphaMask = 0xFF000000;

constexpr bool IsOpaque(Color color) { return (color & AlphaMask) == AlphaMask; }
constexpr Color ColorOf(EFI_GRAPHICS_OUTPUT_BLT_PIXEL pixel) { return std::bit_cast<Color>(pixel); }
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL PixelOf(Color color) {
  return std::bit_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(color);
}

struct Hsv {
  uint16_t hue;        // 0 to 359
  uint8_t saturation;  // 0 to 100
  uint8_t value;       // 0 to 100

  constexpr bool IsZero() const { return *this == Hsv{}; }
  constexpr bool operator==(const Hsv&) const = default;
};

// What the attribute "hsvadjust" adds to each pixel of an image.
struct HsvAdjustment {
  int16_t hue;
  int8_t saturation;
  int8_t value;

  constexpr bool IsZero() const { return *this == HsvAdjustment{}; }
  constexpr bool operator==(const HsvAdjustment&) const = default;
};

// The adjustment that turns `from` into `to`.
constexpr HsvAdjustment operator-(Hsv to, Hsv from) {
  return {static_cast<int16_t>(to.hue - from.hue),
          static_cast<int8_t>(to.saturation - from.saturation),
          static_cast<int8_t>(to.value - from.value)};
}

// A saturation or value that leaves its range becomes 100, also one that falls below 0.
Hsv operator+(Hsv hsv, HsvAdjustment adjustment);

// Alpha plays no part.
Hsv RgbToHsv(Color color);

// The result is opaque.
Color HsvToRgb(Hsv hsv);

}  // namespace qyx::canvas
