#include "displayengine/toolkit/layouts/linear_layout.h"

#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/toolkit.h"

namespace qyx::canvas {
namespace {

void TraceDepth(const Control& layout) {
  ToolkitState& toolkit = Toolkit();
  if (!toolkit.layoutTrace)
    return;
  auto& line = toolkit.layoutTraceLine;
  line.fill(u'\0');
  const Control* ancestor = layout.GetParent();
  for (size_t i = 0; ancestor != nullptr && i + 1 < line.size(); ancestor = ancestor->GetParent())
    line[i++] = u'-';
}

// Without giving the bar a chance to work out its thumb.
void MoveBar(ScrollBar& bar, const Rect& rect) {
  WindowManager().SetWindowPos(bar.GetWindow(), nullptr, rect.left, rect.top, rect.Width(),
                               rect.Height(), 0);
}

}  // namespace

constinit const ClassRecord VerticalLayout::Class =
    CreateClassRecord<VerticalLayout>(u"VerticalLayout", Control::Class);
constinit const ClassRecord HorizontalLayout::Class =
    CreateClassRecord<HorizontalLayout>(u"HorizontalLayout", Control::Class);

LinearLayout::Extent LinearLayout::ExtentOf(Size size) const {
  return axis_ == Axis::Vertical ? Extent{size.height, size.width}
                                 : Extent{size.width, size.height};
}

Size LinearLayout::SizeOf(Extent extent) const {
  return axis_ == Axis::Vertical ? Size{extent.across, extent.along}
                                 : Size{extent.along, extent.across};
}

LinearLayout::Extent LinearLayout::MeasureChild(Control& child, Size available) const {
  Extent extent = ExtentOf(child.MeasureDesiredSize(available));
  if (extent.along < MatchParent)
    extent.along = 0;
  return extent;
}

Size LinearLayout::MeasureDesiredSize(Size available) {
  Size desired{Width(), Height()};
  if (desired.width != WrapContent && desired.height != WrapContent)
    return desired;

  Extent outer = ExtentOf(available);
  if (const int32_t across = ExtentOf(desired).across; across > 0)
    outer.across = across;
  const Padding& padding = GetPadding();
  const Size inner{SizeOf(outer).width - padding.Horizontal(),
                   SizeOf(outer).height - padding.Vertical()};

  Extent content{};
  for (Control* child : Children()) {
    if (!TakesRoom(*child))
      continue;
    const Extent extent = MeasureChild(*child, inner);
    content.across = std::max(content.across, extent.across);
    if (extent.along != MatchParent) {
      const int32_t gap = child != Children().back() ? ChildPadding() : 0;
      content.along = Extend(content.along, extent.along + gap);
    }
  }

  if (desired.width == WrapContent)
    desired.width = std::max(SizeOf(content).width + padding.Horizontal(), 0);
  if (desired.height == WrapContent)
    desired.height = std::max(SizeOf(content).height + padding.Vertical(), MinHeight());
  return desired;
}

Size LinearLayout::ScrollBarRoom() const {
  const ScrollBar* vertical = VerticalScrollBar();
  const ScrollBar* horizontal = HorizontalScrollBar();
  return {vertical != nullptr ? vertical->Width() : 0,
          horizontal != nullptr ? horizontal->Height() : 0};
}

void LinearLayout::PlaceChildren() {
  TraceDepth(*this);
  const Rect inner = InnerRect(ScrollBarRoom());
  const Budget budget = PlanBudget({inner.Width(), inner.Height()});
  if (ScrollBar* bar = VerticalScrollBar(); bar != nullptr && axis_ == Axis::Vertical)
    bar->SetRange(budget.content - inner.Height());
  PlaceLine(inner, budget);
  PlaceScrollBars(inner);
}

LinearLayout::Budget LinearLayout::PlanBudget(Size inner) const {
  int32_t content = 0;
  int32_t counted = 0;
  int32_t sharing = 0;
  int32_t filling = 0;
  for (Control* child : Children()) {
    if (!TakesRoom(*child))
      continue;
    const int32_t length = MeasureChild(*child, inner).along;
    if (length == MatchParent) {
      ++filling;
      continue;
    }
    content = Extend(content, length + (counted++ > 0 ? ChildPadding() : 0));
    if (length == 0)
      ++sharing;
  }

  const int32_t free = std::max(ExtentOf(inner).along - content, 0);
  const int32_t share = sharing > 0 ? free / sharing : 0;
  const int32_t gap = counted > 0 && filling > 0 ? ChildPadding() : 0;
  return {content, share, std::max(free - share * sharing - gap, 0)};
}

void LinearLayout::PlaceLine(const Rect& inner, Budget budget) {
  const bool vertical = axis_ == Axis::Vertical;
  const Size room{inner.Width(), inner.Height()};
  int32_t next = (vertical ? inner.top : inner.left) - ScrollOffset();

  for (Control* child : Children()) {
    if (!child->IsVisible())
      continue;
    if (child->IsFloating()) {
      child->SetControlRect(
          RectAt(child->Position(), OrAllOf(child->MeasureDesiredSize(room), room)));
      continue;
    }

    Extent extent = MeasureChild(*child, room);
    if (extent.across <= 0)
      extent.across = ExtentOf(room).across;
    if (extent.along == 0)
      extent.along = budget.share;
    else if (extent.along == MatchParent)
      extent.along = vertical ? std::max(inner.bottom - next, 0) : std::exchange(budget.spare, 0);

    child->SetControlRect(
        RectAt(vertical ? Point{inner.left, next} : Point{next, inner.top}, SizeOf(extent)));
    next = Extend(next, extent.along + ChildPadding());
  }
}

void LinearLayout::PlaceScrollBars(const Rect& inner) {
  if (ScrollBar* bar = HorizontalScrollBar())
    MoveBar(*bar, RectAt({0, inner.bottom}, {inner.Width(), bar->Height()}));

  if (axis_ == Axis::Vertical)
    PlaceVerticalScrollBar();
  else if (ScrollBar* bar = VerticalScrollBar())
    MoveBar(*bar, RectAt({inner.right, 0}, {bar->Width(), inner.bottom}));
}

void LinearLayout::PlaceVerticalScrollBar() {
  if (ScrollBar* bar = VerticalScrollBar()) {
    const Rect client = ClientRect();
    bar->SetControlRect({client.right - bar->Width(), 0, client.right, client.bottom});
  }
}

}  // namespace qyx::canvas
