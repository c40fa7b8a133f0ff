// A mouse and a tablet. Each installs itself on `onHandle`, or on a new one, and hands out the
// states that the test has queued, one for each call of GetState.
#pragma once

#include <deque>

#include "platform/runtime/guard.h"
#include "platform/uefi/console.h"

namespace qyx::test {

template <typename Protocol, typename State, typename ModeRecord>
class FakePointer : public Protocol, Pinned {
 public:
  EFI_HANDLE handle;
  ModeRecord mode;
  std::deque<State> waiting;

 protected:
  FakePointer(const ModeRecord& initialMode, EFI_HANDLE onHandle);

 private:
  EFI_STATUS DoReset(BOOLEAN extended);
  EFI_STATUS DoGetState(State* state);
};

class FakeMouse : public FakePointer<EFI_SIMPLE_POINTER_PROTOCOL, EFI_SIMPLE_POINTER_STATE,
                                     EFI_SIMPLE_POINTER_MODE> {
 public:
  explicit FakeMouse(EFI_HANDLE onHandle = nullptr)
      : FakePointer({8, 8, 8, true, true}, onHandle) {}

  void Move(int32_t x, int32_t y, int32_t wheel = 0) {
    waiting.push_back({x, y, wheel, left_, right_});
  }
  void SetButtons(bool left, bool right = false) {
    left_ = left;
    right_ = right;
    Move(0, 0);
  }

 private:
  bool left_ = false;
  bool right_ = false;
};

class FakeTablet : public FakePointer<EFI_ABSOLUTE_POINTER_PROTOCOL, EFI_ABSOLUTE_POINTER_STATE,
                                      EFI_ABSOLUTE_POINTER_MODE> {
 public:
  explicit FakeTablet(uint64_t maxX = 1023, uint64_t maxY = 767, EFI_HANDLE onHandle = nullptr)
      : FakePointer({0, 0, 0, maxX, maxY, 0, EFI_ABSP_SupportsAltActive}, onHandle) {}

  void MoveTo(uint64_t x, uint64_t y, uint32_t buttons = 0) {
    waiting.push_back({x, y, 0, buttons});
  }
  void Tap(uint64_t x, uint64_t y) {
    MoveTo(x, y, EFI_ABSP_TouchActive);
    MoveTo(x, y);
  }
};

}  // namespace qyx::test
