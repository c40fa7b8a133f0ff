// The laptop's embedded controller, with its main channel (0x62/0x66) and its second (0x68/0x6C).
#pragma once

#include <array>
#include <cstdint>

#include "board/devices/history.h"
#include "board/devices/mailbox.h"
#include "include/ec_interface.h"

namespace qyx::board {

// Starts on AC power with a battery at 80 %.
class EmbeddedController {
 public:
  EmbeddedController();

  static constexpr bool Claims(uint16_t port) {
    return port == MainData || port == MainStatus || port == SecondData || port == SecondStatus;
  }
  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  void SetAcPresent(bool present);
  void SetBattery(uint16_t remaining, uint16_t full);

  std::array<uint8_t, 256> ram{};
  std::array<uint8_t, 3> version{1, 1, 24};  // The answer to command 0x51.
  uint8_t pendingEvent = 0;                  // The answer to command 0x70.
  bool acpiMode = false;
  bool idle = false;
  uint32_t updateCount = 0;  // Of its firmware. It outlives a reset of the platform.

  Mailbox main;
  Mailbox second;
  // Complete commands. An unknown one is a violation of its channel.
  History<ControllerCommand, 64> mainCommands;
  History<ControllerCommand, 16> secondCommands;

 private:
  static constexpr uint16_t MainData = MainEcChannel.data.Address();
  static constexpr uint16_t MainStatus = MainEcChannel.status.Address();
  static constexpr uint16_t SecondData = SecondEcChannel.data.Address();
  static constexpr uint16_t SecondStatus = SecondEcChannel.status.Address();

  void ReceiveOnMain(const ControllerCommand& command);
  void ReceiveOnSecond(const ControllerCommand& command);
};

}  // namespace qyx::board
