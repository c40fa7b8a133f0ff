// Ties control classes to the window manager's classes, and controls to their windows.
//
// A class that markup can name has a record:
//
//   class Label : public Control {
//    public:
//     static const ClassRecord Class;
//   };
//   constinit const ClassRecord Label::Class = CreateClassRecord<Label>(u"Label", Control::Class);
//
// A window owns its control. DestroyWindow frees it, and the controls below it.
#pragma once

#include <concepts>
#include <span>

#include "include/window_manager.h"
#include "platform/runtime/memory.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

class Control;
class Frame;

struct ClassRecord {
  const char16_t* name;
  const ClassRecord* parent;
  // Null for frames, which only CreateFrame makes.
  Result<Owned<Control>> (*makeControl)();

  bool DerivesFrom(const ClassRecord& other) const;
};

template <typename T>
Result<Owned<Control>> MakeControl() {
  return Owned<Control>{TRY(Make<T>())};
}

template <typename T>
consteval ClassRecord CreateClassRecord(const char16_t* name, const ClassRecord& parent) {
  if constexpr (std::derived_from<T, Frame>)
    return {name, &parent, nullptr};
  else
    return {name, &parent, MakeControl<T>};
}

// Registers every class that it can. EFI_OUT_OF_RESOURCES when that was not all of them.
EFI_STATUS RegisterClasses(std::span<const ClassRecord* const> classes);

// Null for null, and for a window without a control.
Control* GetControlRecord(Window* window);

// The new control is not yet in its parent's child list: see Control::AddChild. Null for an unknown
// class, for a frame, and without memory.
Control* CreateChildControl(StringView className, Control& parent);

template <typename T>
T* CreateChildControl(Control& parent) {
  return static_cast<T*>(CreateChildControl(T::Class.name, parent));
}

// Makes the control the last child of `parent`. Null where CreateChildControl gives null, and when
// the child list has no room.
Control* AppendControl(StringView className, Control& parent);

template <typename T>
T* AppendControl(Control& parent) {
  return static_cast<T*>(AppendControl(T::Class.name, parent));
}

// Gives a frame its visible top-level window. On failure the frame is freed and null answered.
Control* CreateFrameWindow(const ClassRecord& frameClass, Owned<Control> frame, const Rect& rect);

// Makes a T, which derives from Frame or Dialog, at a rectangle of the screen. Null on failure.
template <typename T, typename... Arguments>
T* CreateFrame(const Rect& rect, Arguments&&... arguments) {
  Result<Owned<T>> frame = Make<T>(std::forward<Arguments>(arguments)...);
  return frame ? static_cast<T*>(CreateFrameWindow(T::Class, *std::move(frame), rect)) : nullptr;
}

}  // namespace qyx::canvas
