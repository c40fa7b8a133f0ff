// The focus, hot keys, and the way from a key stroke to its messages.
#pragma once

#include "board/windowmanager/message_queue.h"
#include "platform/uefi/console.h"

namespace qyx::windows {

class Keyboard {
 public:
  Keyboard(WindowTree& tree, MessageQueue& queue) : tree_(tree), queue_(queue) {}

  WindowNode* Focus() const { return focus_; }
  WindowNode* SetFocus(WindowNode* window);

  EFI_STATUS RegisterHotKey(WindowNode& window, int32_t id, uint32_t virtualKey);
  // A null window matches any.
  EFI_STATUS UnregisterHotKey(const Window* window, int32_t id);

  // Queues a msg::KeyDown without a window: it is for whichever is the Receiver when it is taken,
  // since the keys before it may move the focus.
  EFI_STATUS Input(const EFI_INPUT_KEY& stroke);
  WindowNode* Receiver() const;

  void Forget(const WindowNode& window);

 private:
  struct HotKey {
    WindowNode* window;
    int32_t id;
    uint32_t virtualKey;
  };

  WindowTree& tree_;
  MessageQueue& queue_;
  WindowNode* focus_ = nullptr;
  Vector<HotKey> hotKeys_;  // The newest is first.
};

}  // namespace qyx::windows
