// Private to the drawing layer: breaking text into runs and lines, and obeying its inline tags.
#pragma once

#include "displayengine/toolkit/drawing/text.h"

namespace qyx::canvas {

struct TextEnd {
  Point position;  // Just after the last character, at the top of its line.
  int32_t lineHeight;
  bool textLeftOver;
};

// Draws the text in the context's text colour, unless the flags have TextFlag::MeasureOnly.
TextEnd LayOutText(DeviceContext* context, int32_t fontSize, const Rect& rect, StringView text,
                   uint32_t flags);

}  // namespace qyx::canvas
