#include "displayengine/toolkit/drawing/color.h"

#include <algorithm>

namespace qyx::canvas {
namespace {

constexpr int FullCircle = 360;
constexpr int Sector = 60;
constexpr int FullPercent = 100;
constexpr int FullChannel = 255;

uint8_t AddPercent(uint8_t percent, int8_t difference) {
  return std::min<uint8_t>(static_cast<uint8_t>(percent + difference), FullPercent);
}

Color Opaque(int red, int green, int blue) {
  return ColorOf({.Blue = static_cast<uint8_t>(blue),
                  .Green = static_cast<uint8_t>(green),
                  .Red = static_cast<uint8_t>(red),
                  .Reserved = FullChannel});
}

}  // namespace

Hsv operator+(Hsv hsv, HsvAdjustment adjustment) {
  int hue = hsv.hue + adjustment.hue;
  if (hue < 0)
    hue += FullCircle;
  else if (hue > FullCircle)
    hue -= FullCircle;
  return {static_cast<uint16_t>(hue), AddPercent(hsv.saturation, adjustment.saturation),
          AddPercent(hsv.value, adjustment.value)};
}

Hsv RgbToHsv(Color color) {
  const auto [blue, green, red, alpha] = PixelOf(color);
  const int largest = std::max({red, green, blue});
  const int spread = largest - std::min({red, green, blue});
  const auto value = static_cast<uint8_t>(largest * FullPercent / FullChannel);
  const auto saturation = static_cast<uint8_t>(largest == 0 ? 0 : spread * FullPercent / largest);
  if (saturation == 0)
    return {0, 0, value};

  int hue = 0;
  if (largest == red)
    hue = (green - blue) * Sector / spread;
  else if (largest == green)
    hue = (blue - red) * Sector / spread + 2 * Sector;
  else
    hue = (red - green) * Sector / spread + 4 * Sector;
  return {static_cast<uint16_t>(hue < 0 ? hue + FullCircle : hue), saturation, value};
}

Color HsvToRgb(Hsv hsv) {
  const int hue = hsv.hue < FullCircle ? hsv.hue : 0;
  // A channel that lacks so many sixtieths of the saturation.
  const auto channel = [&](int sixtieths) {
    constexpr int Whole = FullPercent * Sector;
    return hsv.value * FullChannel * (Whole - hsv.saturation * sixtieths) / (Whole * FullPercent);
  };
  const int full = channel(0);
  const int least = channel(Sector);
  const int falling = channel(hue % Sector);
  const int rising = channel(Sector - hue % Sector);

  switch (hue / Sector) {
    case 0:
      return Opaque(full, rising, least);
    case 1:
      return Opaque(falling, full, least);
    case 2:
      return Opaque(least, full, rising);
    case 3:
      return Opaque(least, falling, full);
    case 4:
      return Opaque(rising, least, full);
    default:
      return Opaque(full, least, falling);
  }
}

}  // namespace qyx::canvas
