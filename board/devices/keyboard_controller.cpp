#include "board/devices/keyboard_controller.h"

namespace qyx::board {
namespace {

enum Command : uint8_t {
  ReadCommandByte = 0x20,
  WriteCommandByte = 0x60,
  DisableMouse = 0xA7,
  EnableMouse = 0xA8,
  DisableKeyboard = 0xAD,
  EnableKeyboard = 0xAE,
  WriteToMouse = 0xD4,
};

uint8_t ArgumentCount(uint8_t code) {
  return code == WriteCommandByte || code == WriteToMouse ? 1 : 0;
}

}  // namespace

uint8_t KeyboardController::Read(uint16_t port) {
  constexpr uint8_t OutputFromMouse = 1 << 5;
  if (port == StatusPort)
    return mailbox.ReadStatus() | (outputFromMouse_ ? OutputFromMouse : 0);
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
    case ReadCommandByte:
      mailbox.Send(commandByte);
      break;
    case WriteCommandByte:
      commandByte = command.arguments[0];
      break;
    case DisableKeyboard:
      commandByte |= KeyboardDisabled;
      break;
    case EnableKeyboard:
      commandByte &= ~KeyboardDisabled;
      break;
    case DisableMouse:
      commandByte |= MouseDisabled;
      break;
    case EnableMouse:
      commandByte &= ~MouseDisabled;
      break;
    case WriteToMouse:
      PassToMouse();
      break;
    default:
      ++mailbox.violations;
  }
}

void KeyboardController::PassToMouse() {
  constexpr uint8_t Acknowledge = 0xFA;
  constexpr uint8_t Resend = 0xFE;
  if (!mouse.present || (commandByte & MouseDisabled) != 0)
    return;
  mailbox.Send(mouse.resends != 0 ? Resend : Acknowledge);
  outputFromMouse_ = true;
  if (mouse.resends != 0)
    --mouse.resends;
}

}  // namespace qyx::board
