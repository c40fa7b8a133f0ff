#include "board/windowmanager/pointer.h"

#include "board/windowmanager/coordinates.h"

namespace qyx::windows {
namespace {

constexpr uint64_t DoubleClickTime = TimerMilliseconds(400);
constexpr int32_t DoubleClickDistance = 4;

int32_t ToCoordinate(uint64_t value) {
  return static_cast<int32_t>(std::min<uint64_t>(value, INT16_MAX));
}

bool AreClose(Point a, Point b) {
  return std::max({a.x - b.x, b.x - a.x, a.y - b.y, b.y - a.y}) <= DoubleClickDistance;
}

}  // namespace

EFI_STATUS Pointer::Input(const EFI_ABSOLUTE_POINTER_STATE& state) {
  const Point position{ToCoordinate(state.CurrentX), ToCoordinate(state.CurrentY)};
  const WParam buttons = state.ActiveButtons & (LeftButtonHeld | RightButtonHeld);
  const bool moved = std::exchange(position_, position) != position;
  const WParam changedButtons = buttons_ ^ buttons;
  if (!moved && !changedButtons)
    return EFI_SUCCESS;

  WindowNode* window = capture_ ? capture_ : tree_.WindowAt(position);
  if (!capture_)
    TRY(Hover(window));
  if (window && moved)
    TRY(PostBoth(*window, msg::ScreenPointerMove, msg::PointerMove));

  buttons_ = buttons;
  if (window && (changedButtons & LeftButtonHeld)) {
    TRY(buttons & LeftButtonHeld ? Press(*window)
                                 : PostBoth(*window, msg::ScreenPointerUp, msg::PointerUp));
  }
  return changedButtons & RightButtonHeld ? RightButtonChanged(NodeOf(window)) : EFI_SUCCESS;
}

EFI_STATUS Pointer::Hover(WindowNode* window) {
  WindowNode* previous = std::exchange(hovered_, window);
  if (previous && previous != window)
    TRY(queue_.Post(previous, msg::PointerLeft));
  if (window && previous != window)
    TRY(queue_.Post(window, msg::PointerEntered));
  return EFI_SUCCESS;
}

EFI_STATUS Pointer::Press(WindowNode& window) {
  if (window.IsFocusable())
    keyboard_.SetFocus(&window);
  if (window.IsDead())
    return EFI_SUCCESS;
  return PostBoth(window, msg::ScreenPointerDown,
                  CompletesDoubleClick(window) ? msg::PointerDoubleClick : msg::PointerDown);
}

EFI_STATUS Pointer::RightButtonChanged(WindowNode* window) {
  const bool pressed = buttons_ & RightButtonHeld;
  if (window)
    return PostInClient(*window, pressed ? msg::RightButtonDown : msg::RightButtonUp);
  if (pressed)
    return EFI_SUCCESS;
  return queue_.Post(nullptr, msg::RightButtonUp, buttons_, PointParam(position_));
}

bool Pointer::CompletesDoubleClick(WindowNode& window) {
  if (std::exchange(firstClickWindow_, nullptr) == &window &&
      AreClose(firstClickPosition_, position_) && !firstClickExpiry_.IsSignaled())
    return true;

  if ((window.classStyle & ClassStyleDoubleClicks) &&
      Succeeded(firstClickExpiry_.Create(EVT_TIMER)) &&
      Succeeded(firstClickExpiry_.SetTimer(TimerRelative, DoubleClickTime))) {
    firstClickWindow_ = &window;
    firstClickPosition_ = position_;
  }
  return false;
}

EFI_STATUS Pointer::PostBoth(WindowNode& window, MessageId screenMessage, MessageId clientMessage) {
  TRY(queue_.Post(&window, screenMessage, HitClient, PointParam(position_)));
  return PostInClient(window, clientMessage);
}

EFI_STATUS Pointer::PostInClient(WindowNode& window, MessageId message) {
  const Point point{position_.x - window.rect.left, position_.y - window.rect.top};
  return queue_.Post(&window, message, buttons_, PointParam(point));
}

void Pointer::Forget(const WindowNode& window) {
  for (WindowNode** reference : {&capture_, &hovered_, &firstClickWindow_}) {
    if (*reference == &window)
      *reference = nullptr;
  }
}

void Pointer::Reset() {
  buttons_ = 0;
  firstClickExpiry_.Close();
}

}  // namespace qyx::windows
