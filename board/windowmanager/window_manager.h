// The board's window manager: its parts, and the operations that span several of them.
#pragma once

#include "board/windowmanager/context.h"
#include "board/windowmanager/pointer.h"

namespace qyx::windows {

// `StartOnce<WindowManager>()` installs WindowManagerProtocol. The protocol's members have no
// `this`, so they find the object through ImageState.
class WindowManager : Pinned {
 public:
  EFI_STATUS Start();

  // The protocol's Start and Shutdown.
  EFI_STATUS Open();
  void Close();

  Result<WindowNode*> CreateWindow(const CreateRecord& arguments);
  std::optional<MessageRecord> TakeMessage();

  // Null is the whole screen.
  Result<Owned<Context>> MakeContext(WindowNode* window);

  Screen screen;
  GlyphCache glyphs;
  Stretcher stretcher;
  StockObjects stockObjects;
  WindowTree tree{[this](WindowNode& window) { Forget(window); }};
  MessageQueue queue{tree};
  Keyboard keyboard{tree, queue};
  Pointer pointer{tree, queue, keyboard};

  // Called when the displays have been sent a new picture, and when the screen closes.
  Callback<void()> onPictureSent;

 private:
  void Forget(const WindowNode& window);
  void PaintDesktop();

  WindowManagerProtocol protocol_{};
};

// Each fills in its share of the protocol.
void FillWindowSlots(WindowManagerProtocol& protocol);
void FillInputSlots(WindowManagerProtocol& protocol);
void FillDrawingSlots(WindowManagerProtocol& protocol);

inline WindowManager& Manager() { return ImageState<WindowManager>(); }

}  // namespace qyx::windows
