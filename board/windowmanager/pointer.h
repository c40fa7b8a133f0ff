// The capture, and the way from a pointer state to its messages.
#pragma once

#include "board/windowmanager/keyboard.h"

namespace qyx::windows {

class Pointer {
 public:
  Pointer(WindowTree& tree, MessageQueue& queue, Keyboard& keyboard)
      : tree_(tree), queue_(queue), keyboard_(keyboard) {}

  EFI_STATUS Input(const EFI_ABSOLUTE_POINTER_STATE& state);
  Point Position() const { return position_; }

  WindowNode* Capture() const { return capture_; }
  WindowNode* SetCapture(WindowNode* window) { return std::exchange(capture_, window); }

  void Forget(const WindowNode& window);
  void Reset();

 private:
  EFI_STATUS Hover(WindowNode* window);
  EFI_STATUS Press(WindowNode& window);
  EFI_STATUS RightButtonChanged(WindowNode* window);
  bool CompletesDoubleClick(WindowNode& window);
  EFI_STATUS PostBoth(WindowNode& window, MessageId screenMessage, MessageId clientMessage);
  EFI_STATUS PostInClient(WindowNode& window, MessageId message);

  WindowTree& tree_;
  MessageQueue& queue_;
  Keyboard& keyboard_;

  Point position_{};
  WParam buttons_ = 0;
  WindowNode* capture_ = nullptr;
  WindowNode* hovered_ = nullptr;

  // The press that a second one would make a double click.
  WindowNode* firstClickWindow_ = nullptr;
  Point firstClickPosition_{};
  Event firstClickExpiry_;
};

}  // namespace qyx::windows
