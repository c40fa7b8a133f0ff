#include "board/devices/keyboard_controller.h"

namespace qyx::board {
namespace {

enum Command : uint8_t {
  ReadCommandByte = 0x20,
  WriteCommandByte = 0x60,
  DisableKeyboard = 0xAD,
  EnableKeyboard = 0xAE,
};

uint8_t ArgumentCount(uint8_t code) { return code == WriteCommandByte ? 1 : 0; }

}  // namespace

uint8_t KeyboardController::Read(uint16_t port) {
  return port == StatusPort ? mailbox.ReadStatus() : mailbox.ReadData();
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
    default:
      ++mailbox.violations;
  }
}

}  // namespace qyx::board
