// The status strip: logos, processor and memory, a clock and two temperatures.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class QyxOwnerDrawPanel : public Control {
 public:
  static const ClassRecord Class;

 protected:
  void OnInitialize() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnTimer(uintptr_t id) override;

 private:
  void RestartClock();
  void UpdateOwnerDrawClock();
  void UpdateOwnerDrawSystemInfo();

  uint32_t refreshInterval_ = 0;  // In milliseconds; 0 stops the clock.
};

}  // namespace qyx::canvas
