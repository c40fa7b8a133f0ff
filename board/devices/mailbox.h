// The pair of ports through which an 8042-style controller talks: data, and command/status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qyx::board {

// A command with the arguments that have arrived for it.
struct ControllerCommand {
  uint8_t code = 0;
  uint8_t argumentCount = 0;
  std::array<uint8_t, 4> arguments{};

  bool operator==(const ControllerCommand&) const = default;
};

// The controller takes a while over each byte. A byte written meanwhile is lost, and one read
// before it is there is junk; both count as `violations`.
class Mailbox {
 public:
  struct Faults {
    bool neverReady = false;     // The input buffer stays full.
    bool neverAnswers = false;   // Commands are taken, but nothing comes back.
    bool endlessOutput = false;  // The output buffer stays full.
  };

  uint8_t ReadStatus();
  uint8_t ReadData();

  // Both give the command as far as it has arrived, or nothing when the byte was not taken.
  std::optional<ControllerCommand> WriteCommand(uint8_t code);
  std::optional<ControllerCommand> WriteData(uint8_t value);

  // For the controller: the command is complete, and takes no more arguments.
  void EndCommand() { command_.reset(); }
  // For the controller, and for a test that wants stale output.
  void Send(uint8_t value);

  Faults faults;
  uint32_t violations = 0;

 private:
  bool TakeByte();

  std::optional<ControllerCommand> command_;
  std::array<uint8_t, 16> output_{};
  uint8_t outputCount_ = 0;
  bool inputFull_ = false;
};

}  // namespace qyx::board
