// The list of the setup pages, between a header and a footer with logos.
#pragma once

#include "displayengine/toolkit/layouts/list_view.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {

class QyxSetupMenuPanel : public ListView {
 public:
  static const ClassRecord Class;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

 protected:
  void OnInitialize() override;

 private:
  EFI_STATUS FillSetupMenuPanel();
  void AddDecoration(Template markup);
  void ShowBranding();
};

}  // namespace qyx::canvas
