// The panels with the title of the page and with the help of the selected statement.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class QyxFormTitlePanel : public Control {
 public:
  static const ClassRecord Class;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

 protected:
  void OnInitialize() override;

 private:
  void UpdateFormTitlePanel();
};

class QyxHelpTextPanel : public Control {
 public:
  static const ClassRecord Class;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

 protected:
  void OnInitialize() override;

 private:
  void UpdateHelpTextPanel();
};

}  // namespace qyx::canvas
