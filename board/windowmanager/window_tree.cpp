#include "board/windowmanager/window_tree.h"

#include "board/windowmanager/coordinates.h"

namespace qyx::windows {
namespace {

constexpr LResult CreationRefused = -1;

void Link(WindowNode& container, WindowNode& window) {
  window.container = &container;
  window.previous = container.lastChild;
  window.next = nullptr;
  (container.lastChild ? container.lastChild->next : container.firstChild) = &window;
  container.lastChild = &window;
}

void Unlink(WindowNode& window) {
  WindowNode& container = *window.container;
  (window.previous ? window.previous->next : container.firstChild) = window.next;
  (window.next ? window.next->previous : container.lastChild) = window.previous;
}

void FreeChildren(WindowNode& window) {
  while (WindowNode* child = window.firstChild) {
    FreeChildren(*child);
    Unlink(*child);
    PoolDeleter{}(child);
  }
}

void UpdateHidden(WindowNode& window) {
  window.hidden = !(window.style & style::Visible) || (window.parent && window.parent->hidden);
  for (WindowNode* child = window.firstChild; child; child = child->next)
    UpdateHidden(*child);
}

void MoveChildren(WindowNode& window, int32_t dx, int32_t dy) {
  for (WindowNode* child = window.firstChild; child; child = child->next) {
    child->rect = BoundedMove(child->rect, dx, dy);
    MoveChildren(*child, dx, dy);
  }
}

Rect ScreenRect(const Window* parent, Point position, Size size) {
  const Point origin = parent ? parent->rect.TopLeft() : Point{};
  return BoundedRect(int64_t{origin.x} + position.x, int64_t{origin.y} + position.y, size.width,
                     size.height);
}

Rect ClipToAncestors(const Window& window, Rect area) {
  for (const Window* level = &window; level; level = level->parent)
    area = Intersection(area, level->rect);
  return area;
}

Result<Vector<Rect>> Subtract(const Vector<Rect>& parts, const Rect& cover) {
  Vector<Rect> rest;
  for (const Rect& part : parts) {
    Rect hole{};
    if (!IntersectRect(hole, part, cover)) {
      TRY(rest.Append(part));
      continue;
    }
    for (const Rect& side : {Rect{part.left, part.top, part.right, hole.top},
                             Rect{part.left, hole.top, hole.left, hole.bottom},
                             Rect{hole.right, hole.top, part.right, hole.bottom},
                             Rect{part.left, hole.bottom, part.right, part.bottom}}) {
      if (!IsRectEmpty(side))
        TRY(rest.Append(side));
    }
  }
  return rest;
}

}  // namespace

bool WindowNode::IsBelow(const WindowNode& ancestor) const {
  for (const Window* level = parent; level; level = level->parent) {
    if (level == &ancestor)
      return true;
  }
  return false;
}

WindowNode& WindowNode::TopLevel() {
  Window* level = this;
  while (level->parent)
    level = level->parent;
  return *static_cast<WindowNode*>(level);
}

WindowTree::WindowTree(Callback<void(WindowNode&)> onDestroyed) : onDestroyed_(onDestroyed) {
  desktop_.style = style::Visible;
}

// No messages here: the clients' procedures may be gone already.
WindowTree::~WindowTree() {
  FreeChildren(desktop_);
  FreeChildren(graveyard_);
}

WindowTree::RegisteredClass* WindowTree::FindClass(StringView name) {
  for (RegisteredClass& candidate : classes_) {
    if (EqualsIgnoringCase(candidate.name.View(), name))
      return &candidate;
  }
  return nullptr;
}

EFI_STATUS WindowTree::RegisterClass(const WindowClass& windowClass) {
  constexpr int32_t MostExtraBytes = sizeof(intptr_t);
  if (!windowClass.name || !windowClass.procedure || windowClass.classExtra > MostExtraBytes ||
      windowClass.windowExtra > MostExtraBytes)
    return EFI_INVALID_PARAMETER;
  if (RegisteredClass* known = FindClass(windowClass.name)) {
    known->description = windowClass;
    return EFI_SUCCESS;
  }
  return classes_.Append({TRY(String::From(windowClass.name)), windowClass});
}

Result<WindowNode*> WindowTree::Create(const CreateRecord& arguments) {
  const RegisteredClass* windowClass = FindClass(ViewOf(arguments.className));
  if (!windowClass)
    return EFI_NOT_FOUND;
  WindowNode* container = arguments.style & style::Child ? NodeOf(arguments.parent) : &desktop_;
  if (!container)
    return EFI_INVALID_PARAMETER;

  WindowNode& window = *TRY(Make<WindowNode>()).release();
  Link(*container, window);
  window.parent = container == &desktop_ ? nullptr : container;
  window.procedure = windowClass->description.procedure;
  window.classStyle = windowClass->description.style;
  window.classRecord = windowClass->description.classRecord;
  std::copy_n(windowClass->name.begin(),
              std::min(windowClass->name.size(), window.className.size() - 1),
              window.className.begin());
  window.style = arguments.style;
  window.extendedStyle = arguments.extendedStyle;
  window.instance = reinterpret_cast<intptr_t>(arguments.instance);
  window.rect =
      ScreenRect(window.parent, {arguments.x, arguments.y}, {arguments.width, arguments.height});
  UpdateHidden(window);
  Invalidate(window, window.rect);

  if (Send(window, msg::Create, 0, reinterpret_cast<LParam>(&arguments)) == CreationRefused)
    Destroy(window);
  if (window.IsDead())
    return EFI_ABORTED;
  return &window;
}

void WindowTree::Destroy(WindowNode& window) {
  if (&window == &desktop_ || window.IsDead())
    return;
  // It is being destroyed already when its msg::Destroy makes its parent go too.
  if (window.life == WindowNode::Life::Alive) {
    window.life = WindowNode::Life::BeingDestroyed;
    Send(window, msg::Destroy);
    if (window.IsDead())
      return;
  }
  Uncover(window);
  window.life = WindowNode::Life::Dead;
  Unlink(window);
  Link(graveyard_, window);
  onDestroyed_(window);

  const ScopedValue keepDeadWindows{runningProcedures_, runningProcedures_ + 1};
  while (window.firstChild)
    Destroy(*window.firstChild);
  window.parent = nullptr;
  window.hidden = true;
}

void WindowTree::Clear() {
  while (desktop_.lastChild)
    Destroy(*desktop_.lastChild);
  FreeDeadWindows();
  classes_.Clear();
  desktop_ = {};
  desktop_.style = style::Visible;
}

void WindowTree::FreeDeadWindows() {
  if (runningProcedures_ == 0)
    FreeChildren(graveyard_);
}

LResult WindowTree::Send(WindowNode& window, MessageId message, WParam wParam, LParam lParam) {
  if (window.IsDead() || !window.procedure)
    return 0;
  const ScopedValue running{runningProcedures_, runningProcedures_ + 1};
  return window.procedure(&window, message, wParam, lParam);
}

void WindowTree::CallTimer(WindowNode& window, TimerCallback callback, uintptr_t id) {
  const ScopedValue running{runningProcedures_, runningProcedures_ + 1};
  callback(&window, msg::Timer, id, 0);
}

void WindowTree::SetStyle(WindowNode& window, uint32_t newStyle) {
  const uint32_t changed = std::exchange(window.style, newStyle) ^ newStyle;
  if (!(changed & style::Visible))
    return;
  Uncover(window);
  UpdateHidden(window);
  Invalidate(window, window.rect);
}

void WindowTree::Move(WindowNode& window, Point position, Size size, bool repaint) {
  const Rect rect = ScreenRect(window.parent, position, size);
  if (rect == window.rect || &window == &desktop_)
    return;
  if (repaint)
    Uncover(window);
  if (rect.TopLeft() != window.rect.TopLeft())
    MoveChildren(window, rect.left - window.rect.left, rect.top - window.rect.top);
  window.rect = rect;
  window.dirty = Intersection(window.dirty, rect);
  if (repaint)
    Invalidate(window, rect);
  Send(window, msg::PositionChanged);
}

void WindowTree::Invalidate(WindowNode& window, Rect area) {
  if (window.hidden)
    return;
  area = ClipToAncestors(window, area);
  if (IsRectEmpty(area))
    return;
  WindowNode& topLevel = window.TopLevel();
  UnionRect(topLevel.dirty, topLevel.dirty, area);
  topLevel.wantsPaint = true;
}

// Invalidates what lies behind a window that is about to leave its place.
void WindowTree::Uncover(WindowNode& window) {
  if (window.hidden)
    return;
  if (window.parent) {
    Invalidate(window, window.rect);
  } else if (window.wasDrawnOn) {
    for (WindowNode* behind = window.previous; behind; behind = behind->previous)
      Invalidate(*behind, window.rect);
    Invalidate(desktop_, window.rect);
  }
}

Result<Vector<Rect>> WindowTree::VisibleParts(WindowNode& window) {
  Vector<Rect> parts;
  if (window.hidden)
    return parts;
  TRY(parts.Append(ClipToAncestors(window, window.rect)));
  WindowNode* front = &window == &desktop_ ? desktop_.firstChild : window.TopLevel().next;
  for (; front; front = front->next) {
    if (!front->hidden)
      parts = TRY(Subtract(parts, front->rect));
  }
  return parts;
}

WindowNode* WindowTree::WindowAt(Point point) {
  for (WindowNode* window = desktop_.lastChild; window; window = window->previous) {
    if (!window->hidden && PtInRect(window->rect, point))
      return window->IsDisabled() ? nullptr : NodeOf(HitTest(*window, point));
  }
  return nullptr;
}

WindowNode* WindowTree::HitTest(WindowNode& window, Point point) {
  if (window.hidden || !PtInRect(window.rect, point))
    return nullptr;
  for (WindowNode* child = window.lastChild; child; child = child->previous) {
    if (WindowNode* hit = HitTest(*child, point))
      return hit;
  }
  return Send(window, msg::HitTest, 0, PointParam(point)) == HitTransparent ? nullptr : &window;
}

}  // namespace qyx::windows
