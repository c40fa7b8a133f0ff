// The keyboard controller at ports 0x60 and 0x64.
#pragma once

#include <cstdint>

#include "board/devices/history.h"
#include "board/devices/mailbox.h"
#include "include/ec_interface.h"

namespace qyx::board {

class KeyboardController {
 public:
  // In `commandByte`.
  static constexpr uint8_t KeyboardDisabled = 1 << 4;
  static constexpr uint8_t MouseDisabled = 1 << 5;

  static constexpr bool Claims(uint16_t port) { return port == DataPort || port == StatusPort; }
  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  struct Mouse {
    bool present = true;
    uint8_t resends = 0;  // It asks for this many bytes again before it takes one.
  };

  Mouse mouse;
  uint8_t commandByte = 0x47;  // Both interrupts on, self test passed, scan codes translated.
  Mailbox mailbox;
  History<ControllerCommand, 32> commands;  // Complete ones. An unknown one is a violation.

 private:
  static constexpr uint16_t DataPort = KeyboardControllerChannel.data.Address();
  static constexpr uint16_t StatusPort = KeyboardControllerChannel.status.Address();

  void Receive(const ControllerCommand& command);
  void PassToMouse();

  bool outputFromMouse_ = false;
};

}  // namespace qyx::board
