// The root of all control classes: a child window that measures, places and paints itself and its
// children, and turns window messages into calls of methods that subclasses override.
#pragma once

#include <span>

#include "displayengine/toolkit/class_record.h"
#include "displayengine/toolkit/drawing/color.h"
#include "displayengine/toolkit/drawing/paint_manager.h"
#include "displayengine/toolkit/markup/attribute.h"
#include "displayengine/toolkit/messages.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/callback.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/vector.h"

namespace qyx::canvas {

class ScrollBar;

struct ControlState {
  static constexpr uint32_t None = 0;
  static constexpr uint32_t Focused = 0x1;
  static constexpr uint32_t Selected = 0x2;
  static constexpr uint32_t DisabledItem = 0x4;  // Lists skip it.
  static constexpr uint32_t Hot = 0x8;           // The pointer is over it.
  static constexpr uint32_t Pressed = 0x10;
  static constexpr uint32_t Captured = 0x40;
  static constexpr uint32_t RepaintPending = 0x80;
  static constexpr uint32_t DragCandidate = 0x100;  // Pressed inside something that scrolls.

  static constexpr uint32_t Held = Pressed | Captured;
};

// Compose paints the other layers in this order, and then the children.
enum class Layer : uint8_t { Background, BackgroundImage, StateImage, Text, Foreground, Compose };

// Widths and heights that are no number of pixels. One of 0 is left to the parent.
inline constexpr int32_t MatchParent = -1;
inline constexpr int32_t WrapContent = -2;

// A desired size, with all of the room in each direction in which it names no number of pixels.
constexpr Size OrAllOf(Size desired, Size room) {
  return {desired.width > 0 ? desired.width : room.width,
          desired.height > 0 ? desired.height : room.height};
}

// Sums over any number of children stop growing here.
inline constexpr int32_t MaxExtent = 1 << 22;
constexpr int32_t Extend(int32_t sum, int32_t length) {
  return std::clamp(sum + length, -MaxExtent, MaxExtent);
}

struct Padding {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  constexpr int32_t Horizontal() const { return left + right; }
  constexpr int32_t Vertical() const { return top + bottom; }
  constexpr bool operator==(const Padding&) const = default;
};

class Control : Pinned {
 public:
  static const ClassRecord Class;

  virtual ~Control() = default;

  // Override it for messages of your own, and pass the rest on.
  virtual LResult WindowProc(MessageId message, WParam wParam, LParam lParam);

  // --- What it is

  const ClassRecord& GetClass() const { return *class_; }
  Window* GetWindow() const { return window_; }
  PaintManager& GetPaintManager() const { return *paintManager_; }
  StringView Name() const { return name_; }
  StringView UserText() const { return userText_; }  // The attribute "user_data".
  int32_t TabOrder() const { return tabOrder_; }

  // Null unless the control is of that class or a subclass. T must have a record of its own.
  template <typename T>
  T* As() {
    return class_->DerivesFrom(T::Class) ? static_cast<T*>(this) : nullptr;
  }

  // A number that the window keeps for the control's user.
  intptr_t UserData() const;
  void SetUserData(intptr_t data);

  // --- The tree

  Control* GetParent() const { return parent_; }
  std::span<Control* const> Children() const { return children_; }

  // For a control that CreateChildControl made under this one. False without memory.
  bool AddChild(Control& child);
  // Both destroy what they remove.
  void RemoveChild(Control& child);
  void RemoveAll();

  // Depth first, in child order.
  Control* FindChild(StringView name) const;

  template <typename T>
  T* FindChild(StringView name) const {
    Control* child = FindChild(name);
    return child != nullptr ? child->As<T>() : nullptr;
  }

  // The sibling that an arrow key leads to, or null.
  Control* FindNeighbour(uint32_t arrowKey) const;

  // --- Attributes

  // False when no class knows the name.
  bool SetAttribute(StringView name, StringView value,
                    Attribute::Origin origin = Attribute::Origin::Code);

  // In the parent's client coordinates. A negative left or top edge stands for the opposite one.
  void SetPosition(const Rect& rect);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetPadding(const Padding& padding);
  void SetVisible(bool visible);
  void SetHsvAdjustment(HsvAdjustment adjustment);

  // As the attributes have set them; the rectangles below tell where the control really is.
  Point Position() const { return position_; }
  int32_t Width() const { return size_.width; }
  int32_t Height() const { return size_.height; }
  int32_t MinHeight() const { return minHeight_; }
  int32_t MaxWidth() const { return maxWidth_; }
  const Padding& GetPadding() const { return padding_; }
  int32_t ChildPadding() const { return childPadding_; }
  Color BackgroundColor() const { return backgroundColor_; }
  bool IsFloating() const { return floating_; }

  // --- State and input

  uint32_t GetControlState() const { return state_; }
  bool HasState(uint32_t bits) const { return (state_ & bits) == bits; }
  virtual void SetControlState(uint32_t add, uint32_t remove);
  void AddState(uint32_t bits) { SetControlState(bits, ControlState::None); }
  void RemoveState(uint32_t bits) { SetControlState(ControlState::None, bits); }

  // Runs before every SetControlState.
  Callback<void(Control& control, uint32_t add, uint32_t remove)> stateHook;

  // These look at the control's own window, not at its ancestors.
  bool IsVisible() const;
  bool IsDisabled() const;
  bool IsEnabledVisible() const { return !IsDisabled() && IsVisible(); }

  // Whether a press or an arrow key can bring the focus here. Focus always can.
  bool IsFocusable() const;
  void SetFocusable(bool focusable);
  bool IsTabStop() const;
  void SetTabStop(bool tabStop);
  void Focus();

  // The pointer passes through a transparent control to what lies below it.
  void SetPointerTransparent(bool transparent) { pointerTransparent_ = transparent; }

  // --- Layout and painting

  Rect ScreenRect() const;
  Rect ClientRect() const;
  Rect RectInParent() const;
  Rect PaintRect() const { return paintManager_->MapToPaint(window_); }

  // A width or height of the answer may be MatchParent or 0.
  virtual Size MeasureDesiredSize(Size available);
  // Moves the control, in its parent's client coordinates, and places its children if need be.
  virtual void SetControlRect(const Rect& rect);

  // Both take effect at the frame's next paint.
  void RequestLayout();
  void Invalidate();

  // `dirty` is in paint coordinates.
  virtual void PaintLayer(Layer layer, const Rect& dirty);

  // --- Scrolling

  ScrollBar* VerticalScrollBar() const { return verticalBar_; }
  ScrollBar* HorizontalScrollBar() const { return horizontalBar_; }
  bool HasScrollBar() const { return verticalBar_ != nullptr || horizontalBar_ != nullptr; }
  bool HasScrollableAncestor() const;
  int32_t ScrollOffset() const { return scrollOffset_; }

 protected:
  // An override of these two starts by calling its parent class's. The children outlive OnDestroy.
  virtual void OnInitialize();
  virtual void OnDestroy() {}

  // An override handles its own names and passes the rest on.
  virtual AttributeEffect OnAttribute(const Attribute& attribute);
  void Apply(AttributeEffect effect);

  virtual void OnFocusGained();
  virtual void OnFocusLost();
  virtual void OnKeyDown(uint32_t virtualKey);
  virtual void OnKeyUp(uint32_t virtualKey);
  virtual void OnCharacter(char16_t /*character*/) {}
  virtual void OnTimer(uintptr_t /*id*/) {}
  virtual bool OnClick() { return IsEnabledVisible(); }

  // Each pointer event comes twice: first in screen coordinates, then in client coordinates.
  virtual bool TakesPointer() const { return !pointerTransparent_; }
  virtual void OnScreenPointerDown(Point /*point*/) {}
  virtual void OnScreenPointerMove(Point point);
  virtual void OnScreenPointerUp(Point /*point*/) {}
  virtual void OnPointerDown(Point point);
  virtual void OnPointerMove(Point /*point*/) {}
  virtual void OnPointerUp(Point point);
  virtual void OnPointerEntered() {}
  virtual void OnPointerLeft();

  // Called by SetControlRect when there are children and they need it. This one stacks them.
  virtual void PlaceChildren();
  // Called when the child at this index has left the child list.
  virtual void OnChildRemoved(size_t /*index*/) {}

  // The client area less the padding and the room for scroll bars; never inside out.
  Rect InnerRect(Size scrollBars = {}) const;
  // Visible and not floating.
  static bool TakesRoom(const Control& child) { return child.IsVisible() && !child.IsFloating(); }
  void SwapChildren(size_t first, size_t second) { std::swap(children_[first], children_[second]); }

  // With the control's nine-grid, image style and colour adjustment.
  void DrawImage(StringView reference) const;
  void SetImageStyle(uint32_t imageStyle) { imageStyle_ = imageStyle; }

  void Click();
  void SetEnterClicks(bool enterClicks) { enterClicks_ = enterClicks; }
  // The receiver may destroy the control, so do this last.
  void Notify(MessageId notification);

  bool HoldsCapture() const;
  // Ends a press: lets go of the pointer and clears the state that the press has set.
  void ReleasePointer();
  // Whether the content has been scrolled by dragging since the press.
  bool DragScrolled() const { return dragScrolled_; }
  Point ToScreen(Point clientPoint) const;
  Point ToClient(Point screenPoint) const;

  void SetPaintManager(PaintManager& paintManager) { paintManager_ = &paintManager; }

 private:
  friend class ControlWindow;
  friend class ScrollBar;

  static constexpr int32_t DefaultTabOrder = -2;

  void Dismantle();
  void ForgetChild(const Control& child);
  void SetName(StringView name);
  void ForgetName();

  void ApplyImageStyle(StringView words);
  ScrollBar* CreateScrollBar(bool horizontal);

  void ActOnKey(uint32_t virtualKey);
  void DragContent(Point point);
  void HandDragToParent(Point point);

  void PaintBackground(const Rect& dirty) const;
  void Compose(const Rect& dirty);
  void ComposeChildren(const Rect& dirty);

  const ClassRecord* class_ = nullptr;
  Window* window_ = nullptr;
  PaintManager* paintManager_ = nullptr;
  Control* parent_ = nullptr;
  Vector<Control*> children_;
  String name_;
  String userText_;
  uint32_t state_ = ControlState::None;
  int32_t tabOrder_ = DefaultTabOrder;
  bool enterClicks_ = false;
  bool pointerTransparent_ = false;

  Point position_{};  // 0 is not set.
  Size size_{};
  int32_t minHeight_ = 0;
  int32_t maxWidth_ = 0;
  Padding padding_{};
  int32_t childPadding_ = 0;
  bool floating_ = false;
  bool needsLayout_ = true;

  Color backgroundColor_ = 0;
  Color focusBackgroundColor_ = 0;
  Color borderColor_ = 0;
  bool verticalGradient_ = true;
  String backgroundImage_;
  Rect nineGrid_{};
  uint32_t imageStyle_ = 0;
  HsvAdjustment hsvAdjustment_{};

  ScrollBar* verticalBar_ = nullptr;
  ScrollBar* horizontalBar_ = nullptr;
  int32_t scrollOffset_ = 0;
  Point pressPoint_{};  // On the screen. While dragging, where the last step ended.
  bool dragging_ = false;
  bool dragScrolled_ = false;
};

// Does nothing, and answers false, for null.
bool SetAttributeIfControl(Control* control, StringView name, StringView value);

// The control that sent a notification.
inline Control& SenderOf(WParam wParam) { return *PointerTo<Control>(wParam); }

// The control that has the focus, or null.
Control* FocusedControl();

}  // namespace qyx::canvas
