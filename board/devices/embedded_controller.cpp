#include "board/devices/embedded_controller.h"

#include <utility>

namespace qyx::board {
namespace {

uint8_t ArgumentCount(uint8_t code) {
  switch (code) {
    case ec_command::WriteRam:
      return 2;
    case ec_command::RetimerUpdate:
    case ec_command::IdleControl:
    case ec_command::SecondChannelControl:
    case ec_command::AcpiModeControl:
    case ec_command::ReadRam:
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
  ram[ec_ram::PowerStatus] = present ? ram[ec_ram::PowerStatus] | ec_ram::AcPresent
                                     : ram[ec_ram::PowerStatus] & ~ec_ram::AcPresent;
}

void EmbeddedController::SetBattery(uint16_t remaining, uint16_t full) {
  ram[ec_ram::RemainingCapacity] = static_cast<uint8_t>(remaining);
  ram[ec_ram::RemainingCapacity + 1] = static_cast<uint8_t>(remaining >> 8);
  ram[ec_ram::FullCapacity] = static_cast<uint8_t>(full);
  ram[ec_ram::FullCapacity + 1] = static_cast<uint8_t>(full >> 8);
}

void EmbeddedController::ReceiveOnMain(const ControllerCommand& command) {
  mainCommands.Add(command);
  switch (command.code) {
    case ec_command::ReadRam:
      main.Send(ram[command.arguments[0]]);
      break;
    case ec_command::WriteRam:
      ram[command.arguments[0]] = command.arguments[1];
      break;
    case ec_command::IdleControl:
      idle = command.arguments[0] == ec_command::IdleOn;
      break;
    case ec_command::AcpiModeControl:
      acpiMode = command.arguments[0] == ec_command::AcpiModeOn;
      break;
    case ec_command::ReadVersion:
      for (const uint8_t byte : version)
        main.Send(byte);
      break;
    case ec_command::QueryEvent:
      main.Send(std::exchange(pendingEvent, 0));
      break;
    case ec_command::RetimerUpdate:
      break;
    default:
      ++main.violations;
  }
}

void EmbeddedController::ReceiveOnSecond(const ControllerCommand& command) {
  secondCommands.Add(command);
  if (command.code != ec_command::SecondChannelControl)
    ++second.violations;
}

}  // namespace qyx::board
