// Messages that wait for the client's loop: posted ones, timers and paints.
#pragma once

#include <optional>

#include "board/windowmanager/window_tree.h"
#include "platform/runtime/event.h"

namespace qyx::windows {

// A round lasts until the loop finds nothing to do. Timers and paints are rationed by round, or a
// timer whose repaint takes longer than its period would keep the loop from ever reading a key.
class MessageQueue {
 public:
  explicit MessageQueue(WindowTree& tree) : tree_(tree) {}

  EFI_STATUS Post(Window* window, MessageId message, WParam wParam = 0, LParam lParam = 0);
  EFI_STATUS PostFirst(Window* window, MessageId message, WParam wParam);

  // Nothing means that the round is over.
  std::optional<MessageRecord> Take();
  LResult Dispatch(const MessageRecord& record);

  EFI_STATUS SetTimer(WindowNode& window, uintptr_t id, uint32_t milliseconds,
                      TimerCallback callback);
  EFI_STATUS KillTimer(const WindowNode& window, uintptr_t id);

  void Forget(const WindowNode& window);
  void Clear();

 private:
  struct Timer {
    WindowNode* window = nullptr;
    uintptr_t id = 0;
    TimerCallback callback = nullptr;
    Event event;
    bool firedThisRound = false;
  };

  Timer* FindTimer(const WindowNode& window, uintptr_t id);
  std::optional<MessageRecord> TakeTimer();
  std::optional<MessageRecord> TakePaint();
  void EndRound();

  WindowTree& tree_;
  Vector<MessageRecord> posted_;
  Vector<Owned<Timer>> timers_;
};

}  // namespace qyx::windows
