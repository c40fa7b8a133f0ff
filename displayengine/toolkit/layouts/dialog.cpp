#include "displayengine/toolkit/layouts/dialog.h"

#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {

constinit const ClassRecord Dialog::Class = CreateClassRecord<Dialog>(u"DIALOG", Frame::Class);

LResult Dialog::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  // Before msg::Initialize there is no paint manager, so the subclass could do nothing with it.
  if (message != msg::Initialize && DialogProc(message, wParam, lParam))
    return 1;
  return Frame::WindowProc(message, wParam, lParam);
}

void Dialog::OnInitialize() {
  Frame::OnInitialize();
  LoadMarkup(markup_, *this);
  SetFocusable(true);
}

}  // namespace qyx::canvas
