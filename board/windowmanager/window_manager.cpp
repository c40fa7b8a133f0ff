/*
 * Joins the tree, queue, keyboard, pointer, glyph cache and screen for work that touches several
 * of them. Start fills and installs the protocol; Open and Close then begin and end the use of the
 * screen, and windows can be created only in between. TakeMessage also drives the output: when the
 * queue has nothing to give, it paints the desktop and sends the dirty areas.
 */
#include "board/windowmanager/window_manager.h"

#include "library/graphics/rectangle.h"
#include "platform/runtime/protocol.h"

namespace qyx::windows {

EFI_STATUS WindowManager::Start() {
  TRY(glyphs.Open());
  FillWindowSlots(protocol_);
  FillInputSlots(protocol_);
  FillDrawingSlots(protocol_);
  return InstallProtocol<WindowManagerProtocol>(protocol_);
}

EFI_STATUS WindowManager::Open() {
  if (screen.IsOpen())
    return EFI_SUCCESS;
  TRY(screen.Open());
  tree.Desktop().rect = screen.BackBuffer().Bounds();
  return EFI_SUCCESS;
}

void WindowManager::Close() {
  Forget(tree.Desktop());
  tree.Clear();
  queue.Clear();
  pointer.Reset();
  glyphs.Clear();
  screen.Close();
  if (onPictureSent)
    onPictureSent();
}

Result<WindowNode*> WindowManager::CreateWindow(const CreateRecord& arguments) {
  if (!screen.IsOpen())
    return EFI_NOT_STARTED;
  WindowNode& window = *TRY(tree.Create(arguments));
  WindowNode* focus = keyboard.Focus();
  // The focus may already be in the new window or in a child of it when Create returns; setting it
  // again would take it from that child.
  const bool holdsFocus = focus && &focus->TopLevel() == &window;
  if (!window.parent && !window.hidden && window.IsFocusable() && !holdsFocus)
    keyboard.SetFocus(&window);
  return &window;
}

std::optional<MessageRecord> WindowManager::TakeMessage() {
  tree.FreeDeadWindows();
  std::optional<MessageRecord> record = queue.Take();
  if (!record) {
    PaintDesktop();
    if (screen.SendDirtyAreas() && onPictureSent)
      onPictureSent();
  } else if (record->message == msg::KeyDown && !record->window) {
    // The receiver is chosen when the key is taken, not when it is queued, so a change of focus in
    // between counts.
    record->window = keyboard.Receiver();
  }
  return record;
}

Result<Owned<Context>> WindowManager::MakeContext(WindowNode* window) {
  if (!window) {
    const Rect all = tree.Desktop().rect;
    return Make<Context>(screen, all, TRY(Vector<Rect>::From({&all, 1})));
  }
  window->TopLevel().wasDrawnOn = true;
  return Make<Context>(screen, window->rect, TRY(tree.VisibleParts(*window)));
}

void WindowManager::Forget(const WindowNode& window) {
  queue.Forget(window);
  keyboard.Forget(window);
  pointer.Forget(window);
}

void WindowManager::PaintDesktop() {
  WindowNode& desktop = tree.Desktop();
  if (IsRectEmpty(desktop.dirty))
    return;
  // The dirty area is emptied only once there is a context; if making one fails, it remains for a
  // later call.
  if (auto context = MakeContext(&desktop))
    (*context)->FillRect(std::exchange(desktop.dirty, {}), OpaqueAlpha);
}

}  // namespace qyx::windows
