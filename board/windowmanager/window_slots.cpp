// The members of the protocol that make, find, place and invalidate windows.
#include "board/windowmanager/coordinates.h"
#include "board/windowmanager/window_manager.h"

namespace qyx::windows {
namespace {

// Gives 0 for success and -1 for failure. Starting again while the screen is open also gives 0, as
// Open then returns early.
int32_t EFIAPI Start(int32_t /*mode*/) { return Succeeded(Manager().Open()) ? 0 : -1; }

void EFIAPI Shutdown() { Manager().Close(); }

BOOLEAN EFIAPI RegisterClass(const WindowClass* windowClass) {
  return windowClass && Succeeded(Manager().tree.RegisterClass(*windowClass));
}

Window* EFIAPI CreateWindowEx(uint32_t extendedStyle, const char16_t* className,
                              const char16_t* title, uint32_t style, int32_t x, int32_t y,
                              int32_t width, int32_t height, Window* parent, void* menu,
                              void* instance, void* parameter) {
  const CreateRecord arguments{extendedStyle, className, title,  style, x,        y,
                               width,         height,    parent, menu,  instance, parameter};
  // Every failure becomes null here, so the caller cannot tell a closed screen from a refused
  // window.
  return Manager().CreateWindow(arguments).ValueOr(nullptr);
}

BOOLEAN EFIAPI DestroyWindow(Window* window) {
  WindowNode* node = NodeOf(window);
  // Only the tree itself may cut a destruction short.
  if (!node || node->life != WindowNode::Life::Alive)
    return false;
  // Only a window that is still alive gets here, so a second call during its destruction answers
  // false and does not start it again.
  Manager().tree.Destroy(*node);
  return true;
}

Window* EFIAPI GetDesktopWindow() { return &Manager().tree.Desktop(); }

Window* EFIAPI GetParentWindow(Window* window) {
  return NodeOf(window) ? NodeOf(window->parent) : nullptr;
}

Window* EFIAPI GetWindow(Window* window, WindowRelation relation) {
  const WindowNode* node = NodeOf(window);
  if (!node)
    return nullptr;
  switch (relation) {
    case WindowRelation::Last:
      // Reached through the container, as the node itself does not know the end of its list. A
      // node without a container gives null.
      return node->container ? node->container->lastChild : nullptr;
    case WindowRelation::Next:
      return node->next;
    case WindowRelation::Previous:
      return node->previous;
    case WindowRelation::Child:
      // The front of the list of children, from which Next leads through the rest.
      return node->firstChild;
  }
  return nullptr;
}

BOOLEAN EFIAPI IsChild(Window* parent, Window* window) {
  return NodeOf(parent) && NodeOf(window) && NodeOf(window)->IsBelow(*NodeOf(parent));
}

// An answer of 0 is ambiguous: there may be no such window, or the value itself may be 0.
intptr_t EFIAPI GetWindowLongPtr(Window* window, WindowLong index) {
  const WindowNode* node = NodeOf(window);
  if (!node)
    return 0;
  switch (index) {
    case WindowLong::Record:
      return node->record;
    case WindowLong::Instance:
      return node->instance;
    case WindowLong::Style:
      return node->style;
    case WindowLong::ExtendedStyle:
      return node->extendedStyle;
    case WindowLong::UserData:
      return node->userData;
  }
  return 0;
}

intptr_t EFIAPI SetWindowLongPtr(Window* window, WindowLong index, intptr_t value) {
  WindowNode* node = NodeOf(window);
  if (!node)
    return 0;
  // Must be read before the switch, which overwrites the value that the caller is to get back.
  const intptr_t previous = GetWindowLongPtr(window, index);
  switch (index) {
    case WindowLong::Record:
      node->record = value;
      break;
    case WindowLong::Instance:
      node->instance = value;
      break;
    case WindowLong::Style:
      // The style is handed to the tree, not stored here, so showing and disabling a window take
      // the same path as in SetStyleBit. The cast keeps the low 32 bits.
      Manager().tree.SetStyle(*node, static_cast<uint32_t>(value));
      break;
    case WindowLong::ExtendedStyle:
      node->extendedStyle = static_cast<uint32_t>(value);
      break;
    case WindowLong::UserData:
      node->userData = value;
      break;
  }
  return previous;
}

intptr_t EFIAPI GetClassLongPtr(Window* window, int32_t index) {
  const WindowNode* node = NodeOf(window);
  // Index 0 is the only one answered; others give 0, as does a missing window.
  return node && index == 0 ? reinterpret_cast<intptr_t>(node->classRecord) : 0;
}

// Answers whether the bit was set before.
bool SetStyleBit(Window* window, uint32_t bit, bool set) {
  WindowNode* node = NodeOf(window);
  if (!node)
    return false;
  const uint32_t previous = node->style;
  Manager().tree.SetStyle(*node, set ? previous | bit : previous & ~bit);
  // The conversion to bool makes 1 of any bit. Cut straight to the single byte of a BOOLEAN, a bit
  // such as 0x10000000 would be lost.
  return previous & bit;
}

// Every command but Hide sets the bit. The answer is whether the window was visible before, not
// whether the call worked, so false can also mean that there is no such window.
BOOLEAN EFIAPI ShowWindow(Window* window, ShowCommand command) {
  return SetStyleBit(window, style::Visible, command != ShowCommand::Hide);
}

BOOLEAN EFIAPI EnableWindow(Window* window, BOOLEAN enable) {
  // The bit means disabled, hence the negation. Enabling a disabled window therefore answers true,
  // and enabling an enabled one false.
  return SetStyleBit(window, style::Disabled, !enable);
}

BOOLEAN EFIAPI MoveWindow(Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                          BOOLEAN repaint) {
  WindowNode* node = NodeOf(window);
  if (!node)
    return false;
  Manager().tree.Move(*node, {x, y}, {width, height}, repaint);
  return true;
}

// The order and the flags play no part: each call applies both position and size, and asks for a
// repaint.
BOOLEAN EFIAPI SetWindowPos(Window* window, Window* /*insertAfter*/, int32_t x, int32_t y,
                            int32_t width, int32_t height, uint32_t /*flags*/) {
  return MoveWindow(window, x, y, width, height, true);
}

BOOLEAN EFIAPI GetWindowRect(Window* window, Rect* rect) {
  if (!NodeOf(window) || !rect)
    return false;
  *rect = window->rect;
  return true;
}

// The client area is the whole window, moved to the origin: a window at (100, 50, 300, 200) gives
// (0, 0, 200, 150).
BOOLEAN EFIAPI GetClientRect(Window* window, Rect* rect) {
  if (!NodeOf(window) || !rect)
    return false;
  *rect = {0, 0, window->rect.Width(), window->rect.Height()};
  return true;
}

BOOLEAN EFIAPI MapWindowPoints(Window* from, Window* to, Point* points, uint32_t count) {
  if (!points)
    return false;
  // Null stands for the screen, whose origin is (0, 0). From a window at (100, 50) to one at (30,
  // 20), the point (5, 5) becomes (75, 35).
  const Point source = from ? from->rect.TopLeft() : Point{};
  const Point target = to ? to->rect.TopLeft() : Point{};
  for (Point& point : std::span{points, count}) {
    // The sum is formed in 64 bits, as adding and subtracting extreme 32-bit coordinates could
    // overflow before Bounded sees the result.
    point = {Bounded(int64_t{point.x} + source.x - target.x),
             Bounded(int64_t{point.y} + source.y - target.y)};
  }
  return true;
}

BOOLEAN EFIAPI ClientToScreen(Window* window, Point* point) {
  // The window is checked first because MapWindowPoints would take null for the screen and report
  // success with the point unchanged.
  return NodeOf(window) && MapWindowPoints(window, nullptr, point, 1);
}

BOOLEAN EFIAPI ScreenToClient(Window* window, Point* point) {
  return NodeOf(window) && MapWindowPoints(nullptr, window, point, 1);
}

int32_t EFIAPI GetSystemMetrics(SystemMetric metric) {
  const Rect& screen = Manager().tree.Desktop().rect;
  // Any metric other than ScreenWidth gives the height. Both come from the desktop's rectangle,
  // which Open sets from the back buffer.
  return metric == SystemMetric::ScreenWidth ? screen.Width() : screen.Height();
}

BOOLEAN EFIAPI InvalidateRect(Window* window, const Rect* rect, BOOLEAN /*erase*/) {
  WindowNode* node = NodeOf(window);
  if (!node)
    return false;
  // The caller's rectangle is relative to the window and is moved to screen coordinates: (0, 0,
  // 10, 10) in a window at (100, 50) becomes (100, 50, 110, 60). Null means the whole window,
  // whose rectangle is in screen coordinates already.
  WindowTree::Invalidate(*node,
                         rect ? BoundedMove(*rect, node->rect.left, node->rect.top) : node->rect);
  return true;
}

BOOLEAN EFIAPI ValidateRect(Window* window, const Rect* /*rect*/) {
  WindowNode* node = NodeOf(window);
  // The caller's rectangle is not looked at: the window's dirty area is emptied as a whole.
  return node && SetRectEmpty(node->dirty);
}

BOOLEAN EFIAPI GetUpdateRect(Window* window, Rect* rect, BOOLEAN /*erase*/) {
  WindowNode* node = NodeOf(window);
  Rect dirty{};
  // The dirty area read here is the top-level window's, in screen coordinates, so a child gets the
  // part that overlaps it, relative to its own corner. With (100, 50, 200, 150) dirty, a child at
  // (150, 100, 300, 200) overlaps in (150, 100, 200, 150) and gets (0, 0, 50, 50).
  if (node && IntersectRect(dirty, node->TopLevel().dirty, node->rect))
    OffsetRect(dirty, -node->rect.left, -node->rect.top);
  // Written even when there is no such window; the caller then gets a rectangle of zeros along
  // with false.
  if (rect)
    *rect = dirty;
  return !IsRectEmpty(dirty);
}

LResult EFIAPI DefWindowProc(Window* window, MessageId message, WParam /*wParam*/,
                             LParam /*lParam*/) {
  switch (message) {
    case msg::HitTest:
      return HitClient;
    case msg::Paint:
      // A window that leaves painting to this default must still give up its dirty area, or it
      // would stay marked as in need of paint.
      ValidateRect(window, nullptr);
      return 0;
    case msg::Close:
      // Closing destroys by default, so a window that wants to stay open has to handle this
      // message itself and not pass it on.
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// Start calls this before it installs the protocol. The protocol begins zeroed, so a member added
// to it stays null until one of the fill functions sets it.
void FillWindowSlots(WindowManagerProtocol& protocol) {
  protocol.Start = Start;
  protocol.Shutdown = Shutdown;
  protocol.RegisterClass = RegisterClass;
  protocol.CreateWindowEx = CreateWindowEx;
  protocol.DestroyWindow = DestroyWindow;
  protocol.GetDesktopWindow = GetDesktopWindow;
  protocol.GetParentWindow = GetParentWindow;
  protocol.GetWindow = GetWindow;
  protocol.IsChild = IsChild;
  protocol.GetWindowLongPtr = GetWindowLongPtr;
  protocol.SetWindowLongPtr = SetWindowLongPtr;
  protocol.GetClassLongPtr = GetClassLongPtr;
  protocol.ShowWindow = ShowWindow;
  protocol.EnableWindow = EnableWindow;
  protocol.MoveWindow = MoveWindow;
  protocol.SetWindowPos = SetWindowPos;
  protocol.GetWindowRect = GetWindowRect;
  protocol.GetClientRect = GetClientRect;
  protocol.MapWindowPoints = MapWindowPoints;
  protocol.ClientToScreen = ClientToScreen;
  protocol.ScreenToClient = ScreenToClient;
  protocol.GetSystemMetrics = GetSystemMetrics;
  protocol.InvalidateRect = InvalidateRect;
  protocol.ValidateRect = ValidateRect;
  protocol.GetUpdateRect = GetUpdateRect;
  protocol.DefWindowProc = DefWindowProc;
}

}  // namespace qyx::windows
