// Window classes and windows: their life, their places, and what of them needs painting.
#pragma once

#include <array>

#include "include/window_manager.h"
#include "platform/runtime/callback.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/string.h"

namespace qyx::windows {

struct WindowNode : Window {
  // A dead window stays in memory until no procedure can be using it.
  enum class Life : uint8_t { Alive, BeingDestroyed, Dead };

  WindowNode() : Window{} {}

  bool IsDead() const { return life == Life::Dead; }
  bool IsDisabled() const { return style & style::Disabled; }
  bool IsFocusable() const { return !IsDisabled() && !(extendedStyle & exstyle::NotFocusable); }
  bool IsBelow(const WindowNode& ancestor) const;
  WindowNode& TopLevel();

  Life life = Life::Alive;
  WindowProcedure procedure = nullptr;
  uint32_t classStyle = 0;
  void* classRecord = nullptr;
  std::array<char16_t, 32> className{};  // As registered, cut short; for the screen report.
  uint32_t style = 0;
  uint32_t extendedStyle = 0;
  intptr_t record = 0;
  intptr_t instance = 0;
  intptr_t userData = 0;

  WindowNode* container = nullptr;  // The parent, or the desktop for a top-level window.
  WindowNode* firstChild = nullptr;
  WindowNode* lastChild = nullptr;
  WindowNode* next = nullptr;
  WindowNode* previous = nullptr;

  // Of top-level windows and the desktop only.
  Rect dirty{};             // In screen coordinates.
  bool wantsPaint = false;  // It was invalidated after its last msg::Paint.
  uint32_t paintCount = 0;  // In this round of the message loop.
  bool wasDrawnOn = false;  // Until then it covers nothing that would need repainting.
};

// The node of a window that a client names; null for null and for a destroyed window.
inline WindowNode* NodeOf(Window* window) {
  auto* node = static_cast<WindowNode*>(window);
  return node && !node->IsDead() ? node : nullptr;
}

class WindowTree : Pinned {
 public:
  // `onDestroyed` lets the others drop their references to a window.
  explicit WindowTree(Callback<void(WindowNode&)> onDestroyed);
  ~WindowTree();

  EFI_STATUS RegisterClass(const WindowClass& windowClass);
  Result<WindowNode*> Create(const CreateRecord& arguments);
  void Destroy(WindowNode& window);
  // Destroys all windows and forgets all classes.
  void Clear();
  void FreeDeadWindows();

  WindowNode& Desktop() { return desktop_; }

  LResult Send(WindowNode& window, MessageId message, WParam wParam = 0, LParam lParam = 0);
  void CallTimer(WindowNode& window, TimerCallback callback, uintptr_t id);

  void SetStyle(WindowNode& window, uint32_t newStyle);
  void Move(WindowNode& window, Point position, Size size, bool repaint);

  // Both in screen coordinates.
  static void Invalidate(WindowNode& window, Rect area);
  Result<Vector<Rect>> VisibleParts(WindowNode& window);

  // The window that takes the pointer at a screen point, or null.
  WindowNode* WindowAt(Point point);

 private:
  struct RegisteredClass {
    String name;
    WindowClass description;
  };

  RegisteredClass* FindClass(StringView name);
  void Uncover(WindowNode& window);
  WindowNode* HitTest(WindowNode& window, Point point);

  Callback<void(WindowNode&)> onDestroyed_;
  Vector<RegisteredClass> classes_;
  WindowNode desktop_;
  WindowNode graveyard_;  // Its children are the dead windows.
  uint32_t runningProcedures_ = 0;
};

}  // namespace qyx::windows
