/*
 * Takes a Picture of all that a fake display shows, as large as the display itself.
 */
#pragma once

#include "tests/support/fake_graphics.h"
#include "tests/support/pictures/picture.h"

namespace qyx::test {

inline Picture Screenshot(const FakeGraphics& display) {
  return Picture::Of(display.frame, {static_cast<int32_t>(display.Width()),
                                     static_cast<int32_t>(display.Height())});
}

}  // namespace qyx::test
