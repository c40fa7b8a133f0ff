// One link or action of the front page, as a tile.
#pragma once

#include "displayengine/toolkit/controls/control.h"
#include "include/display_records.h"

namespace qyx::canvas {

class FrontPageItem : public Control {
 public:
  static const ClassRecord Class;

  // Nothing of the record is kept.
  void SetStatement(const StatementDisplayRecord& statement);

  void SetControlRect(const Rect& rect) override;
  void SetControlState(uint32_t add, uint32_t remove) override;
  void PaintLayer(Layer layer, const Rect& dirty) override;

 protected:
  void OnInitialize() override;

 private:
  void LayoutFrontPageItem(const Rect& rect);
  void SetFrontPageHot(bool hot);

  const EFI_IMAGE_INPUT* image_ = nullptr;  // The engine's own copy.
};

}  // namespace qyx::canvas
