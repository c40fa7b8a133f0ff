#include "board/devices/keyboard_controller.h"

namespace qyx::board {
namespace {

uint8_t ArgumentCount(uint8_t code) {
  return code == ec_command::KbcWriteCommandByte || code == ec_command::KbcWriteToAux ? 1 : 0;
}

}  // namespace

uint8_t KeyboardController::Read(uint16_t port) {
  if (port == StatusPort)
    return mailbox.ReadStatus() | (outputFromMouse_ ? OutputFromAux : 0);
  outputFromMouse_ = false;
  return mailbox.ReadData();
}

void KeyboardController::Write(uint16_t port, uint8_t value) {
  const auto command = port == StatusPort ? mailbox.WriteCommand(value) : mailbox.WriteData(value);
  if (!command || command->argumentCount < ArgumentCount(command->code))
    return;
  mailbox.EndCommand();
  Receive(*command);
}

void KeyboardController::Receive(const ControllerCommand& command) {
  commands.Add(command);
  switch (command.code) {
    case ec_command::KbcReadCommandByte:
      mailbox.Send(commandByte);
      break;
    case ec_command::KbcWriteCommandByte:
      commandByte = command.arguments[0];
      break;
    case ec_command::KbcDisableKeyboard:
      commandByte |= KeyboardDisabled;
      break;
    case ec_command::KbcEnableKeyboard:
      commandByte &= ~KeyboardDisabled;
      break;
    case ec_command::KbcDisableAux:
      commandByte |= MouseDisabled;
      break;
    case ec_command::KbcEnableAux:
      commandByte &= ~MouseDisabled;
      break;
    case ec_command::KbcWriteToAux:
      PassToMouse();
      break;
    default:
      ++mailbox.violations;
  }
}

void KeyboardController::PassToMouse() {
  if (!mouse.present || (commandByte & MouseDisabled) != 0)
    return;
  mailbox.Send(mouse.resends != 0 ? AuxResend : AuxAcknowledge);
  outputFromMouse_ = true;
  if (mouse.resends != 0)
    --mouse.resends;
}

}  // namespace qyx::board
