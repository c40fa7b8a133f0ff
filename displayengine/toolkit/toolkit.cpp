#include "displayengine/toolkit/toolkit.h"

#include "displayengine/toolkit/controls/button.h"
#include "displayengine/toolkit/controls/edit.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/controls/switch.h"
#include "displayengine/toolkit/controls/texture.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/layouts/dialog.h"
#include "displayengine/toolkit/layouts/list_view.h"
#include "displayengine/toolkit/layouts/scroll_view.h"
#include "displayengine/toolkit/pickers/date_time_item.h"
#include "platform/runtime/image.h"

namespace qyx::canvas {
namespace {

constexpr const ClassRecord* Classes[] = {
    &Control::Class,    &Texture::Class,        &Label::Class,
    &Button::Class,     &Switch::Class,         &UiEdit::Class,
    &ScrollBar::Class,  &VerticalLayout::Class, &HorizontalLayout::Class,
    &ListView::Class,   &NumberPicker::Class,   &Dialog::Class,
    &Frame::Class,      &DateItem::Class,       &TimeItem::Class,
    &ScrollView::Class,
};

}  // namespace

EFI_STATUS StartToolkit() {
  TRY(ConnectWindowManager());
  return StartOnce<ToolkitState>();
}

ToolkitState& Toolkit() { return ImageState<ToolkitState>(); }

std::span<const ClassRecord* const> ToolkitClasses() { return Classes; }

}  // namespace qyx::canvas
