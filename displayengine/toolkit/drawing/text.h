// Laying out and drawing text.
#pragma once

#include <string_view>

#include "include/window_manager.h"
#include "platform/runtime/result.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

inline constexpr int32_t DefaultFontSize = 19;

// The bits of DrawTextEx's flags.
struct TextFlag {
  static constexpr uint32_t Center = 0x1;
  // These three, and EndEllipsis, count only together with SingleLine.
  static constexpr uint32_t Right = 0x2;
  static constexpr uint32_t VerticalCenter = 0x4;
  static constexpr uint32_t Bottom = 0x8;
  static constexpr uint32_t WordBreak = 0x10;
  static constexpr uint32_t SingleLine = 0x20;
  // Draws nothing, and moves the rectangle's right and bottom edge to where the text ends.
  static constexpr uint32_t MeasureOnly = 0x400;
  static constexpr uint32_t EndEllipsis = 0x8000;
  // <c FF0000>red</c> and <f 30>large</f>
  static constexpr uint32_t InlineMarkup = 0x400000;
};

// Lays the text out from the rectangle's top-left corner, in lines as high as the font size, which
// stays set in the context. Text below the rectangle is drawn too; only the context clips. A
// background of 0 is none. For measuring, the context may be null. Answers the x at which the text
// ends if its last line is at y = 0, and otherwise the rectangle's right edge.
int32_t DrawTextEx(DeviceContext* context, int32_t fontSize, Rect& rect, std::u16string_view text,
                   Color textColor, Color background, uint32_t flags);

// The longest start of `text` that fits the width with "..." after it. EFI_NOT_FOUND when none
// does.
Result<String> EllipsisText(DeviceContext* context, std::u16string_view text, int32_t width);

// The width of one line in the context's font size.
int32_t TextWidth(DeviceContext* context, std::u16string_view text);

// The size of one line, for callers without a context. All zero without memory.
Size TextExtent(int32_t fontSize, std::u16string_view text);

}  // namespace qyx::canvas
