// Logs for each key how long the setup utility takes until it has drawn all that follows from it.
#include "board/forms/setup_entry.h"
#include "include/display_engine.h"
#include "include/display_event.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

// Sits between the browser and the engine. A tick comes only when nothing else is left to do.
class Stopwatch {
 public:
  EFI_STATUS Start() {
    constexpr size_t Milliseconds = 200;
    const uint64_t start = ReadTsc();
    Stall(Milliseconds * 1000);
    ticksPerMillisecond_ = (ReadTsc() - start) / Milliseconds;
    auto& engine = *TRY(LocateProtocol<DisplayEngineProtocol>());
    notify_ = engine.Notify;
    engine.Notify = StateThunk<&Stopwatch::Notify>;
    return EFI_SUCCESS;
  }

  EFI_STATUS Notify(DisplayEngineProtocol* engine, const DisplayEvent* event) {
    if (event->type == DISPLAY_EVENT_KEY)
      keyTime_ = ReadTsc();
    else if (event->type == DISPLAY_EVENT_TIMER && keyTime_ != 0)
      Log("Key to screen: %d ms", (ReadTsc() - std::exchange(keyTime_, 0)) / ticksPerMillisecond_);
    return notify_(engine, event);
  }

 private:
  decltype(DisplayEngineProtocol::Notify) notify_ = nullptr;
  uint64_t ticksPerMillisecond_ = 1;
  uint64_t keyTime_ = 0;
};

}  // namespace

EFI_STATUS RunChecks() {
  MUST(StartOnce<Stopwatch>());
  return forms::RunSetup();
}

}  // namespace qyx::test
