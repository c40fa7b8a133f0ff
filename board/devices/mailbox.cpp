#include "board/devices/mailbox.h"

#include <algorithm>
#include <utility>

#include "include/ec_interface.h"

namespace qyx::board {
namespace {

constexpr uint8_t Junk = 0xFF;

}  // namespace

uint8_t Mailbox::ReadStatus() {
  // The controller picks a byte up after the host has seen it waiting once.
  if (std::exchange(inputFull_, false) || faults.neverReady)
    return InputBufferFull;
  return outputCount_ != 0 || faults.endlessOutput ? OutputBufferFull : 0;
}

uint8_t Mailbox::ReadData() {
  if (faults.endlessOutput)
    return Junk;
  if (outputCount_ == 0 || inputFull_) {
    ++violations;
    return Junk;
  }
  const uint8_t value = output_[0];
  std::copy(output_.begin() + 1, output_.end(), output_.begin());
  --outputCount_;
  return value;
}

std::optional<ControllerCommand> Mailbox::WriteCommand(uint8_t code) {
  if (!TakeByte())
    return std::nullopt;
  command_ = ControllerCommand{.code = code};
  return command_;
}

std::optional<ControllerCommand> Mailbox::WriteData(uint8_t value) {
  if (!TakeByte())
    return std::nullopt;
  if (!command_ || command_->argumentCount == command_->arguments.size()) {
    ++violations;
    return std::nullopt;
  }
  command_->arguments[command_->argumentCount++] = value;
  return command_;
}

void Mailbox::Send(uint8_t value) {
  if (!faults.neverAnswers && outputCount_ < output_.size())
    output_[outputCount_++] = value;
}

bool Mailbox::TakeByte() {
  if (inputFull_ || faults.neverReady) {
    ++violations;
    return false;
  }
  inputFull_ = true;
  return true;
}

}  // namespace qyx::board
