// Lets a test talk to firmware code that does not return until its user leaves it.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <semaphore>
#include <thread>

#include "platform/uefi/base.h"

namespace qyx::test {

// The code runs on a thread of its own, but the two threads take turns: only one runs at a time.
class FirmwareThread {
 public:
  // Code that still waits is ended on the spot, as by switching the machine off.
  ~FirmwareThread() {
    if (!IsRunning())
      return;
    switchingOff_ = true;
    firmwaresTurn_.release();
    thread_.join();
  }

  // The call begins with the next Resume.
  void Start(std::function<EFI_STATUS()> call) {
    outcome.reset();
    thread_ = std::thread{[this, call = std::move(call)] {
      try {
        AwaitTurn();
        outcome = call();
      } catch (const SwitchedOff&) {
        return;
      } catch (...) {
        failure_ = std::current_exception();
      }
      testsTurn_.release();
    }};
  }

  bool IsRunning() const { return thread_.joinable(); }

  // For the test: lets the code run until it pauses or returns.
  void Resume() {
    firmwaresTurn_.release();
    testsTurn_.acquire();
    if (outcome || failure_)
      thread_.join();
    if (failure_)
      std::rethrow_exception(failure_);
  }

  // For a fake that the code has called: gives the test its turn. On the test's own thread it has
  // it.
  void Pause() {
    if (std::this_thread::get_id() != thread_.get_id())
      return;
    testsTurn_.release();
    AwaitTurn();
  }

  // What the call returned; nothing while it runs.
  std::optional<EFI_STATUS> outcome;

 private:
  struct SwitchedOff {};

  void AwaitTurn() {
    firmwaresTurn_.acquire();
    if (switchingOff_)
      throw SwitchedOff{};
  }

  std::thread thread_;
  std::binary_semaphore firmwaresTurn_{0};
  std::binary_semaphore testsTurn_{0};
  bool switchingOff_ = false;
  std::exception_ptr failure_;
};

}  // namespace qyx::test
