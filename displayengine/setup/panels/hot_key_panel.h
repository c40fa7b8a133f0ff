// The bar of the page's hot keys.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class QyxHotkeyPanel : public Control {
 public:
  static const ClassRecord Class;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

 protected:
  void OnInitialize() override;

 private:
  void FillHotkeyPanel();
};

}  // namespace qyx::canvas
