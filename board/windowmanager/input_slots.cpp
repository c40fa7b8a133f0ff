// The members of the protocol for messages, timers, keys and the pointer.
#include "board/windowmanager/window_manager.h"

namespace qyx::windows {
namespace {

LResult EFIAPI SendMessage(Window* window, MessageId message, WParam wParam, LParam lParam) {
  WindowNode* node = NodeOf(window);
  return node ? Manager().tree.Send(*node, message, wParam, lParam) : 0;
}

BOOLEAN EFIAPI PostMessage(Window* window, MessageId message, WParam wParam, LParam lParam) {
  return NodeOf(window) && Succeeded(Manager().queue.Post(window, message, wParam, lParam));
}

BOOLEAN EFIAPI PeekMessage(MessageRecord* record, Window* /*window*/, MessageId /*first*/,
                           MessageId /*last*/, PeekMode /*mode*/) {
  if (!record)
    return false;
  const std::optional<MessageRecord> next = Manager().TakeMessage();
  if (next)
    *record = *next;
  return next.has_value();
}

BOOLEAN EFIAPI TranslateMessage(const MessageRecord* record) {
  if (!record || record->message != msg::KeyDown || record->lParam == 0 || !NodeOf(record->window))
    return false;
  const auto character = static_cast<char16_t>(record->lParam);
  return Succeeded(Manager().queue.PostFirst(record->window, msg::Character, character));
}

LResult EFIAPI DispatchMessage(const MessageRecord* record) {
  return record ? Manager().queue.Dispatch(*record) : 0;
}

BOOLEAN EFIAPI SetTimer(Window* window, uintptr_t id, uint32_t milliseconds,
                        TimerCallback callback) {
  WindowNode* node = NodeOf(window);
  return node && Succeeded(Manager().queue.SetTimer(*node, id, milliseconds, callback));
}

BOOLEAN EFIAPI KillTimer(Window* window, uintptr_t id) {
  const WindowNode* node = NodeOf(window);
  return node && Succeeded(Manager().queue.KillTimer(*node, id));
}

EFI_STATUS EFIAPI KeyInput(const EFI_KEY_DATA* key) {
  return key ? Manager().keyboard.Input(key->Key) : EFI_INVALID_PARAMETER;
}

Window* EFIAPI GetFocus() { return Manager().keyboard.Focus(); }

Window* EFIAPI SetFocus(Window* window) { return Manager().keyboard.SetFocus(NodeOf(window)); }

BOOLEAN EFIAPI RegisterHotKey(Window* window, int32_t id, uint32_t /*modifiers*/,
                              uint32_t virtualKey) {
  WindowNode* node = NodeOf(window);
  return node && Succeeded(Manager().keyboard.RegisterHotKey(*node, id, virtualKey));
}

BOOLEAN EFIAPI UnregisterHotKey(Window* window, int32_t id) {
  return Succeeded(Manager().keyboard.UnregisterHotKey(window, id));
}

EFI_STATUS EFIAPI PointerInput(uint32_t /*device*/, const EFI_ABSOLUTE_POINTER_STATE* state) {
  return state ? Manager().pointer.Input(*state) : EFI_INVALID_PARAMETER;
}

BOOLEAN EFIAPI GetCursorPos(Point* point) {
  if (!point)
    return false;
  *point = Manager().pointer.Position();
  return true;
}

Window* EFIAPI GetCapture() { return Manager().pointer.Capture(); }

Window* EFIAPI SetCapture(Window* window) { return Manager().pointer.SetCapture(NodeOf(window)); }

BOOLEAN EFIAPI ReleaseCapture() {
  SetCapture(nullptr);
  return true;
}

}  // namespace

void FillInputSlots(WindowManagerProtocol& protocol) {
  protocol.SendMessage = SendMessage;
  protocol.PostMessage = PostMessage;
  protocol.PeekMessage = PeekMessage;
  protocol.TranslateMessage = TranslateMessage;
  protocol.DispatchMessage = DispatchMessage;
  protocol.SetTimer = SetTimer;
  protocol.KillTimer = KillTimer;
  protocol.KeyInput = KeyInput;
  protocol.GetFocus = GetFocus;
  protocol.SetFocus = SetFocus;
  protocol.RegisterHotKey = RegisterHotKey;
  protocol.UnregisterHotKey = UnregisterHotKey;
  protocol.PointerInput = PointerInput;
  protocol.GetCursorPos = GetCursorPos;
  protocol.GetCapture = GetCapture;
  protocol.SetCapture = SetCapture;
  protocol.ReleaseCapture = ReleaseCapture;
}

}  // namespace qyx::windows
