#include "displayengine/toolkit/layouts/frame.h"

#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {

constinit const ClassRecord Frame::Class = CreateClassRecord<Frame>(u"Frame", Control::Class);

void Frame::OnInitialize() {
  SetPaintManager(ownManager_.emplace(GetWindow()));
  Control::OnInitialize();
}

Frame::~Frame() {
  if (ownManager_)
    FreeBackBuffer();
}

LResult Frame::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case msg::Paint:
      OnPaint();
      return 0;
    case msg::PositionChanged:
      OnPositionChanged();
      return 0;
    default:
      return Control::WindowProc(message, wParam, lParam);
  }
}

// The manager's flag stays up meanwhile, so that what the controls ask for while they are being
// placed does not bring on another round.
void Frame::UpdateLayout() {
  if (!ownManager_->needsLayout)
    return;
  SetControlRect(ScreenRect());
  ownManager_->needsLayout = false;
}

void Frame::OnPositionChanged() {
  FreeBackBuffer();
  RequestLayout();
}

void Frame::OnPaint() {
  // The layout comes first, so that what it moves is part of this paint.
  UpdateLayout();

  WindowManagerProtocol& windows = WindowManager();
  Rect dirty{};
  if (!windows.GetUpdateRect(GetWindow(), &dirty, false))
    return;
  windows.ValidateRect(GetWindow(), nullptr);
  DeviceContext* windowContext = windows.GetDC(GetWindow());
  if (windowContext == nullptr)
    return;

  if (!ownManager_->doubleBuffered) {
    PaintInto(windowContext, dirty);
  } else if (EnsureBackBuffer(windowContext)) {
    DeviceContext* backBuffer = ownManager_->backBufferContext;
    PaintInto(backBuffer, dirty);
    windows.BitBlt(windowContext, dirty.left, dirty.top, dirty.Width(), dirty.Height(), backBuffer,
                   dirty.left, dirty.top, BlitMode::Copy);
  }
  windows.ReleaseDC(GetWindow(), windowContext);
}

void Frame::PaintInto(DeviceContext* context, const Rect& dirty) {
  WindowManagerProtocol& windows = WindowManager();
  GraphicsObject* clip = windows.CreateRectRgnIndirect(&dirty);
  if (clip == nullptr)
    return;
  windows.SelectClipRgn(context, clip);
  windows.DeleteObject(clip);

  const ScopedValue drawingContext{ownManager_->drawingContext, context};
  PaintLayer(Layer::Compose, dirty);
}

bool Frame::EnsureBackBuffer(DeviceContext* windowContext) {
  if (ownManager_->backBufferContext != nullptr)
    return true;

  WindowManagerProtocol& windows = WindowManager();
  DeviceContext* context = windows.CreateCompatibleDC(windowContext);
  if (context == nullptr)
    return false;
  const Rect client = ClientRect();
  GraphicsObject* bitmap =
      windows.CreateCompatibleBitmap(windowContext, client.Width(), client.Height());
  if (bitmap == nullptr) {
    windows.DeleteDC(context);
    return false;
  }
  ownManager_->originalBitmap = windows.SelectObject(context, bitmap);
  ownManager_->backBufferContext = context;
  return true;
}

void Frame::FreeBackBuffer() {
  DeviceContext* context = std::exchange(ownManager_->backBufferContext, nullptr);
  if (context == nullptr)
    return;
  WindowManagerProtocol& windows = WindowManager();
  windows.DeleteObject(windows.SelectObject(context, ownManager_->originalBitmap));
  windows.DeleteDC(context);
}

}  // namespace qyx::canvas
