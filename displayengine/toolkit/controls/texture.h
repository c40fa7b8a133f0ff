// An area of colour or an image, which the pointer passes through.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class Texture : public Control {
 public:
  static const ClassRecord Class;

  Texture() { SetPointerTransparent(true); }
};

}  // namespace qyx::canvas
