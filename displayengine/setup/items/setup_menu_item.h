// One entry of the setup menu.
#pragma once

#include "displayengine/toolkit/controls/control.h"
#include "include/display_records.h"

namespace qyx::canvas {

class SetupMenuItem : public Control {
 public:
  static const ClassRecord Class;

  // Nothing of the record is kept.
  void SetPage(const PageRecord& page);

  void SetControlState(uint32_t add, uint32_t remove) override;

 protected:
  void OnInitialize() override;
};

}  // namespace qyx::canvas
