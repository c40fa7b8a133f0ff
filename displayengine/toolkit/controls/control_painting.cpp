// Asking for a repaint, and painting a control with its children.
#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/image_drawing.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {
namespace {

// The window manager blends only from one context to another.
void BlendRectColor(DeviceContext* context, const Rect& rect, Color color) {
  WindowManagerProtocol& windows = WindowManager();
  DeviceContext* scratch = windows.CreateCompatibleDC(context);
  if (scratch == nullptr)
    return;
  if (GraphicsObject* bitmap =
          windows.CreateCompatibleBitmap(context, rect.Width(), rect.Height())) {
    GraphicsObject* original = windows.SelectObject(scratch, bitmap);
    FillRectColor(scratch, {0, 0, rect.Width(), rect.Height()}, color);
    windows.BitBlt(context, rect.left, rect.top, rect.Width(), rect.Height(), scratch, 0, 0,
                   BlitMode::AlphaBlend);
    windows.SelectObject(scratch, original);
    windows.DeleteObject(bitmap);
  }
  windows.DeleteDC(scratch);
}

// Narrows a context's clip for the length of a scope.
class [[nodiscard]] NarrowedClip : Pinned {
 public:
  NarrowedClip(DeviceContext* context, const Rect& rect) : context_(context) {
    WindowManagerProtocol& windows = WindowManager();
    Rect box{};
    windows.GetClipBox(context, &box);
    if (ContainsRect(rect, box))
      return;
    saved_ = windows.CreateRectRgnIndirect(&box);
    if (saved_ == nullptr)
      return;
    if (GraphicsObject* region = windows.CreateRectRgnIndirect(&rect)) {
      windows.ExtSelectClipRgn(context, region, ClipMode::Intersect);
      windows.DeleteObject(region);
    }
  }

  ~NarrowedClip() {
    if (saved_ == nullptr)
      return;
    WindowManager().SelectClipRgn(context_, saved_);
    WindowManager().DeleteObject(saved_);
  }

 private:
  DeviceContext* context_;
  GraphicsObject* saved_ = nullptr;
};

}  // namespace

void Control::Invalidate() {
  if (window_->hidden != 0 || IsRectEmpty(ScreenRect()))
    return;
  WindowManagerProtocol& windows = WindowManager();
  Window* root = paintManager_->rootWindow;
  if (Rect dirty{}; HasState(ControlState::RepaintPending) &&
                    windows.GetUpdateRect(root, &dirty, false) && ContainsRect(dirty, PaintRect()))
    return;
  state_ |= ControlState::RepaintPending;

  Rect shown = ScreenRect();
  for (const Control* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
    if (!IntersectRect(shown, shown, ancestor->ScreenRect()))
      return;
  }
  OffsetRect(shown, -root->rect.left, -root->rect.top);
  windows.InvalidateRect(root, &shown, false);
}

void Control::PaintLayer(Layer layer, const Rect& dirty) {
  if (layer == Layer::Background)
    PaintBackground(dirty);
  else if (layer == Layer::BackgroundImage)
    DrawImage(backgroundImage_);
  else if (layer == Layer::Compose)
    Compose(dirty);
}

void Control::PaintBackground(const Rect& dirty) const {
  const bool showsFocus = HasState(ControlState::Focused) && focusBackgroundColor_ != 0;
  const Color color = showsFocus ? focusBackgroundColor_ : backgroundColor_;
  if (color == 0)
    return;
  const Rect area = Intersection(PaintRect(), dirty);
  if (IsOpaque(color))
    FillRectColor(paintManager_->drawingContext, area, color);
  else
    BlendRectColor(paintManager_->drawingContext, area, color);
}

void Control::DrawImage(StringView reference) const {
  if (reference.empty())
    return;
  // An image that is missing leaves the background as it is.
  (void)DrawImageEx(paintManager_->drawingContext, PaintRect(), nineGrid_,
                    GetImageByName(reference), imageStyle_, hsvAdjustment_);
}

void Control::Compose(const Rect& dirty) {
  state_ &= ~ControlState::RepaintPending;
  Rect area{};
  if (!IntersectRect(area, PaintRect(), dirty))
    return;
  for (const Layer layer : {Layer::Background, Layer::BackgroundImage, Layer::StateImage,
                            Layer::Text, Layer::Foreground})
    PaintLayer(layer, area);
  if (!children_.empty() || HasScrollBar())
    ComposeChildren(area);
}

void Control::ComposeChildren(const Rect& dirty) {
  const NarrowedClip clip{paintManager_->drawingContext, PaintRect()};
  const auto compose = [&dirty](Control* child) {
    if (child != nullptr && child->window_->hidden == 0 &&
        !IsRectEmpty(Intersection(child->PaintRect(), dirty)))
      child->PaintLayer(Layer::Compose, dirty);
  };
  std::ranges::for_each(children_, compose);
  compose(horizontalBar_);
  compose(verticalBar_);
}

}  // namespace qyx::canvas
