// Turns the value of a layout property into pixels, a text attribute or keyword bits.
#pragma once

#include "include/geometry.h"
#include "include/layout_records.h"

namespace qyx::layout {

enum class LengthUnit : uint8_t { Pixels = 0, Em = 1, Percent = 2, Auto = 3 };

// The bits that the keywords of "visibility" resolve to.
struct VisibilityKeyword {
  static constexpr uint16_t Visible = 0x1;
  static constexpr uint16_t Hidden = 0x2;
  static constexpr uint16_t Inherit = 0x4;
};

struct ResolvedLayoutValue {
  LayoutPropertyKind kind;
  LayoutTypedValue value;  // a length becomes Uint32, and keywords become Uint16
  union {
    struct {
      uint32_t argb;
      uint32_t textAttribute;
    } color;
    struct {
      LengthUnit unit;
      uint32_t raw;  // the number as the package has it
    } length;
  };
  uint64_t reserved1;
  const char16_t* text;  // of the text kinds
  uint8_t reserved2[32];
};
static_assert(sizeof(ResolvedLayoutValue) == 80 && offsetof(ResolvedLayoutValue, text) == 40);

// After a failure `resolved` still has the kind and the value as the package gives them.
EFI_STATUS ResolveLayoutValue(const Rect* parent, const LayoutProperty& property,
                              ResolvedLayoutValue& resolved);

// The EFI text colour, 0 to 15, that is closest to a colour.
uint8_t NearestTextColor(uint32_t argb);

}  // namespace qyx::layout
