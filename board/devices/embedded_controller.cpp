#include "board/devices/embedded_controller.h"

#include <utility>

namespace qyx::board {
namespace {

enum Command : uint8_t {
  RetimerUpdate = 0x1D,
  IdleControl = 0x45,
  ReadVersion = 0x51,
  SecondChannelControl = 0x55,
  AcpiModeControl = 0x59,
  QueryEvent = 0x70,
  ReadRam = 0x80,
  WriteRam = 0x81,
};

constexpr uint8_t IdleOn = 0x20;
constexpr uint8_t AcpiModeOn = 0xE8;

constexpr uint8_t PowerStatus = 0xA3;
constexpr uint8_t AcPresent = 1 << 7;
constexpr uint8_t RemainingCapacity = 0xC2;
constexpr uint8_t FullCapacity = 0xCC;

uint8_t ArgumentCount(uint8_t code) {
  switch (code) {
    case WriteRam:
      return 2;
    case RetimerUpdate:
    case IdleControl:
    case SecondChannelControl:
    case AcpiModeControl:
    case ReadRam:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

EmbeddedController::EmbeddedController() {
  SetAcPresent(true);
  SetBattery(4000, 5000);
}

uint8_t EmbeddedController::Read(uint16_t port) {
  Mailbox& channel = port == MainData || port == MainStatus ? main : second;
  return port == MainStatus || port == SecondStatus ? channel.ReadStatus() : channel.ReadData();
}

void EmbeddedController::Write(uint16_t port, uint8_t value) {
  const bool onMain = port == MainData || port == MainStatus;
  Mailbox& channel = onMain ? main : second;
  const auto command = port == MainStatus || port == SecondStatus ? channel.WriteCommand(value)
                                                                  : channel.WriteData(value);
  if (!command || command->argumentCount < ArgumentCount(command->code))
    return;
  channel.EndCommand();
  if (onMain)
    ReceiveOnMain(*command);
  else
    ReceiveOnSecond(*command);
}

void EmbeddedController::SetAcPresent(bool present) {
  ram[PowerStatus] = present ? ram[PowerStatus] | AcPresent : ram[PowerStatus] & ~AcPresent;
}

void EmbeddedController::SetBattery(uint16_t remaining, uint16_t full) {
  ram[RemainingCapacity] = static_cast<uint8_t>(remaining);
  ram[RemainingCapacity + 1] = static_cast<uint8_t>(remaining >> 8);
  ram[FullCapacity] = static_cast<uint8_t>(full);
  ram[FullCapacity + 1] = static_cast<uint8_t>(full >> 8);
}

void EmbeddedController::ReceiveOnMain(const ControllerCommand& command) {
  mainCommands.Add(command);
  switch (command.code) {
    case ReadRam:
      main.Send(ram[command.arguments[0]]);
      break;
    case WriteRam:
      ram[command.arguments[0]] = command.arguments[1];
      break;
    case IdleControl:
      idle = command.arguments[0] == IdleOn;
      break;
    case AcpiModeControl:
      acpiMode = command.arguments[0] == AcpiModeOn;
      break;
    case ReadVersion:
      for (const uint8_t byte : version)
        main.Send(byte);
      break;
    case QueryEvent:
      main.Send(std::exchange(pendingEvent, 0));
      break;
    case RetimerUpdate:
      break;
    default:
      ++main.violations;
  }
}

void EmbeddedController::ReceiveOnSecond(const ControllerCommand& command) {
  secondCommands.Add(command);
  if (command.code != SecondChannelControl)
    ++second.violations;
}

}  // namespace qyx::board
