#include "displayengine/toolkit/class_record.h"

#include <array>

#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {
namespace {

constexpr size_t MaxClassNameLength = 63;
constexpr LResult CreationFailed = -1;

// What CreateWindowEx carries to the new window. Exactly one of the two is set.
struct CreationParameter {
  PaintManager* paintManager = nullptr;
  Owned<Control> frame;
};

}  // namespace

// The one window procedure of all classes. It gives a window its control, hands the messages to
// that control, and frees it with the window.
class ControlWindow {
 public:
  static LResult EFIAPI Procedure(Window* window, MessageId message, WParam wParam, LParam lParam) {
    if (message == msg::Create)
      return Succeeded(Create(window, wParam, lParam)) ? 0 : CreationFailed;

    Control* control = GetControlRecord(window);
    if (control == nullptr)
      return 0;
    const LResult result = control->WindowProc(message, wParam, lParam);
    if (message == msg::Destroy)
      Destroy(Owned<Control>{control});
    return result;
  }

 private:
  static EFI_STATUS Create(Window* window, WParam wParam, LParam lParam) {
    WindowManagerProtocol& windows = WindowManager();
    const auto& record = *PointerTo<const ClassRecord>(windows.GetClassLongPtr(window, 0));
    auto* parameter =
        static_cast<CreationParameter*>(PointerTo<const CreateRecord>(lParam)->parameter);
    if (parameter == nullptr || (parameter->frame == nullptr && record.makeControl == nullptr))
      return EFI_INVALID_PARAMETER;

    Control* control =
        parameter->frame ? parameter->frame.release() : TRY(record.makeControl()).release();
    control->class_ = &record;
    control->window_ = window;
    control->paintManager_ = parameter->paintManager;
    control->parent_ = GetControlRecord(windows.GetParentWindow(window));
    windows.SetWindowLongPtr(window, WindowLong::Record, reinterpret_cast<intptr_t>(control));
    windows.SendMessage(window, msg::Initialize, wParam, lParam);
    return EFI_SUCCESS;
  }

  static void Destroy(Owned<Control> control) {
    control->Dismantle();
    WindowManager().SetWindowLongPtr(control->window_, WindowLong::Record, 0);
  }
};

bool ClassRecord::DerivesFrom(const ClassRecord& other) const {
  return this == &other || (parent != nullptr && parent->DerivesFrom(other));
}

EFI_STATUS RegisterClasses(std::span<const ClassRecord* const> classes) {
  WindowManagerProtocol& windows = WindowManager();
  EFI_STATUS status = EFI_SUCCESS;
  for (const ClassRecord* record : classes) {
    const WindowClass windowClass{
        .style = ClassStyleGlobal | ClassStyleDoubleClicks | ClassStyleHorizontalRedraw |
                 ClassStyleVerticalRedraw,
        .procedure = ControlWindow::Procedure,
        .classExtra = sizeof(void*),
        .windowExtra = sizeof(void*),
        .background = windows.GetStockObject(StockObject::HollowBrush),
        .name = record->name,
        .classRecord = const_cast<ClassRecord*>(record),
    };
    if (!windows.RegisterClass(&windowClass))
      status = EFI_OUT_OF_RESOURCES;
  }
  return status;
}

Control* GetControlRecord(Window* window) {
  if (window == nullptr)
    return nullptr;
  return PointerTo<Control>(WindowManager().GetWindowLongPtr(window, WindowLong::Record));
}

Control* CreateChildControl(StringView className, Control& parent) {
  if (className.size() > MaxClassNameLength)
    return nullptr;
  std::array<char16_t, MaxClassNameLength + 1> terminatedName{};
  std::ranges::copy(className, terminatedName.begin());

  PaintManager& paintManager = parent.GetPaintManager();
  CreationParameter parameter{.paintManager = &paintManager, .frame = nullptr};
  return GetControlRecord(WindowManager().CreateWindowEx(
      exstyle::NotFocusable, terminatedName.data(), u"", style::Child | style::Visible, 0, 0, 0, 0,
      parent.GetWindow(), nullptr, paintManager.instance, &parameter));
}

Control* AppendControl(StringView className, Control& parent) {
  Control* child = CreateChildControl(className, parent);
  if (child == nullptr || parent.AddChild(*child))
    return child;
  WindowManager().DestroyWindow(child->GetWindow());
  return nullptr;
}

Control* CreateFrameWindow(const ClassRecord& frameClass, Owned<Control> frame, const Rect& rect) {
  CreationParameter parameter{.frame = std::move(frame)};
  return GetControlRecord(WindowManager().CreateWindowEx(
      exstyle::NotFocusable, frameClass.name, u"", style::PopUp | style::Visible, rect.left,
      rect.top, rect.Width(), rect.Height(), nullptr, nullptr, nullptr, &parameter));
}

}  // namespace qyx::canvas
