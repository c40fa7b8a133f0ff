// A control's life, its messages, its place in the tree and its state.
#include "displayengine/toolkit/controls/control.h"

#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {
namespace {

bool HasWindowBit(Window* window, WindowLong word, uint32_t bit) {
  return (WindowManager().GetWindowLongPtr(window, word) & bit) != 0;
}

void SetWindowBit(Window* window, WindowLong word, uint32_t bit, bool on) {
  const auto bits = static_cast<uint32_t>(WindowManager().GetWindowLongPtr(window, word));
  WindowManager().SetWindowLongPtr(window, word, on ? bits | bit : bits & ~bit);
}

}  // namespace

constinit const ClassRecord Control::Class{u"Control", nullptr, MakeControl<Control>};

LResult Control::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  // clang-format off
  switch (message) {
    case msg::Initialize:         OnInitialize(); return 0;
    case msg::Destroy:            OnDestroy(); return 0;
    case msg::FocusGained:        OnFocusGained(); return 0;
    case msg::FocusLost:          OnFocusLost(); return 0;
    case msg::KeyDown:            OnKeyDown(static_cast<uint32_t>(wParam)); return 0;
    case msg::KeyUp:              OnKeyUp(static_cast<uint32_t>(wParam)); return 0;
    case msg::Character:          OnCharacter(static_cast<char16_t>(wParam)); return 0;
    case msg::Timer:              OnTimer(wParam); return 0;
    case msg::Click:              return OnClick() ? 1 : 0;

    case msg::HitTest:            return TakesPointer() ? HitClient : HitTransparent;
    case msg::ScreenPointerDown:  OnScreenPointerDown(PointOf(lParam)); return 0;
    case msg::ScreenPointerMove:  OnScreenPointerMove(PointOf(lParam)); return 0;
    case msg::ScreenPointerUp:    OnScreenPointerUp(PointOf(lParam)); return 0;
    case msg::PointerDown:
    case msg::PointerDoubleClick: OnPointerDown(PointOf(lParam)); return 0;
    case msg::PointerMove:        OnPointerMove(PointOf(lParam)); return 0;
    case msg::PointerUp:          OnPointerUp(PointOf(lParam)); return 0;
    case msg::PointerEntered:     OnPointerEntered(); return 0;
    case msg::PointerLeft:        OnPointerLeft(); return 0;

    case msg::PaintLayer:
      PaintLayer(static_cast<Layer>(wParam), *PointerTo<const Rect>(lParam));
      return 0;
    // The frame paints and places everything.
    case msg::Paint:
    case msg::PositionChanged:    return 0;
    case msg::EraseBackground:    return 1;
    default:                      return WindowManager().DefWindowProc(window_, message, wParam, lParam);
  }
  // clang-format on
}

void Control::OnInitialize() {
  SetWindowBit(window_, WindowLong::ExtendedStyle, exstyle::NotFocusable | exstyle::ControlParent,
               true);
}

// Every control below this one points to it and to the paint manager, so they must all go first:
// also scroll bars and others that are in no child list.
void Control::Dismantle() {
  WindowManagerProtocol& windows = WindowManager();
  while (!children_.empty())
    windows.DestroyWindow(children_.TakeLast()->window_);
  for (Window* child = windows.GetWindow(window_, WindowRelation::Child); child != nullptr;)
    windows.DestroyWindow(std::exchange(child, windows.GetWindow(child, WindowRelation::Next)));

  ForgetName();
  if (parent_ != nullptr)
    parent_->ForgetChild(*this);
}

void Control::ForgetChild(const Control& child) {
  if (verticalBar_ == &child)
    verticalBar_ = nullptr;
  if (horizontalBar_ == &child)
    horizontalBar_ = nullptr;
  for (size_t index = children_.size(); index-- > 0;) {
    if (children_[index] == &child) {
      children_.Remove(index);
      OnChildRemoved(index);
      return;
    }
  }
}

bool Control::AddChild(Control& child) {
  VERIFY(child.parent_ == this);
  if (Failed(children_.Append(&child)))
    return false;
  child.RequestLayout();
  return true;
}

// A child leaves the list by itself when its window is destroyed.
void Control::RemoveChild(Control& child) {
  VERIFY(child.parent_ == this);
  WindowManager().DestroyWindow(child.window_);
  RequestLayout();
}

void Control::RemoveAll() {
  for (size_t left = children_.size(); left > 0 && !children_.empty(); --left)
    WindowManager().DestroyWindow(children_.back()->window_);
  RequestLayout();
}

Control* Control::FindChild(StringView name) const {
  for (Control* child : children_) {
    if (child->name_ == name)
      return child;
    if (Control* found = child->FindChild(name))
      return found;
  }
  return nullptr;
}

void Control::SetName(StringView name) {
  ForgetName();
  if (Succeeded(name_.Assign(name)) && !name_.empty())
    paintManager_->AddNamedControl(name_, *this);
}

void Control::ForgetName() {
  // Another control may have had the name first.
  if (!name_.empty() && paintManager_->FindControlByName(name_) == this)
    paintManager_->RemoveNamedControl(name_);
}

intptr_t Control::UserData() const {
  return WindowManager().GetWindowLongPtr(window_, WindowLong::UserData);
}

void Control::SetUserData(intptr_t data) {
  WindowManager().SetWindowLongPtr(window_, WindowLong::UserData, data);
}

void Control::SetControlState(uint32_t add, uint32_t remove) {
  if (stateHook)
    stateHook(*this, add, remove);
  const uint32_t before = std::exchange(state_, (state_ | add) & ~remove);
  if (((before ^ state_) & ~ControlState::RepaintPending) != 0)
    Invalidate();
}

bool Control::IsVisible() const { return HasWindowBit(window_, WindowLong::Style, style::Visible); }

bool Control::IsDisabled() const {
  return HasWindowBit(window_, WindowLong::Style, style::Disabled);
}

bool Control::IsFocusable() const {
  return !HasWindowBit(window_, WindowLong::ExtendedStyle, exstyle::NotFocusable);
}

void Control::SetFocusable(bool focusable) {
  SetWindowBit(window_, WindowLong::ExtendedStyle, exstyle::NotFocusable, !focusable);
}

bool Control::IsTabStop() const { return HasWindowBit(window_, WindowLong::Style, style::TabStop); }

void Control::SetTabStop(bool tabStop) {
  SetWindowBit(window_, WindowLong::Style, style::TabStop, tabStop);
}

void Control::Focus() { WindowManager().SetFocus(window_); }

void Control::Click() { WindowManager().SendMessage(window_, msg::Click, 0, 0); }

void Control::Notify(MessageId notification) {
  WindowManager().SendMessage(paintManager_->notifyWindow, notification, AddressOf(this), 0);
}

Control* FocusedControl() { return GetControlRecord(WindowManager().GetFocus()); }

}  // namespace qyx::canvas
