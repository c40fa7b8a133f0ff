#include "displayengine/toolkit/layouts/scroll_view.h"

#include "displayengine/toolkit/controls/scroll_bar.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

constinit const ClassRecord ScrollView::Class =
    CreateClassRecord<ScrollView>(u"ScrollView", Control::Class);

void ScrollView::OnInitialize() {
  Control::OnInitialize();
  SetFocusable(true);
  SetTabStop(true);
}

AttributeEffect ScrollView::OnAttribute(const Attribute& attribute) {
  if (attribute.name == u"scrollbarThumbVertical"sv)
    SetAttributeIfControl(VerticalScrollBar(), u"thumb", attribute.value);
  else if (attribute.name == u"scrollbarTrackVertical"sv)
    SetAttributeIfControl(VerticalScrollBar(), u"track", attribute.value);
  else
    return Control::OnAttribute(attribute);
  return AttributeEffect::None;
}

void ScrollView::OnKeyDown(uint32_t virtualKey) {
  ScrollBar* bar = VerticalScrollBar();
  if (bar == nullptr)
    return;
  if (virtualKey == key::Up)
    bar->SetScrollPosition(bar->ScrollPosition() - bar->LineSize());
  else if (virtualKey == key::Down)
    bar->SetScrollPosition(bar->ScrollPosition() + bar->LineSize());
}

void ScrollView::PlaceChildren() {
  Control& content = *Children().front();
  if (!content.IsVisible())
    return;
  const Rect inner = InnerRect();
  const Size room{inner.Width(), inner.Height()};
  const Size size = OrAllOf(content.MeasureDesiredSize(room), room);

  ScrollBar* bar = VerticalScrollBar();
  if (bar != nullptr && size.height > room.height)
    return PlaceScrolled(content, *bar, inner);

  content.SetControlRect(RectAt(inner.TopLeft(), size));
  if (bar != nullptr) {
    bar->SetRange(0);
    bar->SetVisible(false);
  }
}

// The bar takes some of the width, which may make the content taller still.
void ScrollView::PlaceScrolled(Control& content, ScrollBar& bar, const Rect& inner) {
  const Size room{inner.Width() - bar.Width(), inner.Height()};
  const Size size = OrAllOf(content.MeasureDesiredSize(room), room);
  bar.SetRange(size.height - room.height);
  content.SetControlRect(RectAt({inner.left, inner.top - ScrollOffset()}, size));
  bar.SetControlRect({inner.right - bar.Width(), 0, inner.right, inner.bottom});
}

}  // namespace qyx::canvas
