#include "board/devices/retimer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qyx::board {
namespace {

constexpr size_t VersionOffset = 8;
constexpr uint32_t OffsetMask = 0x00FFFFFC;

}  // namespace

Retimer::Retimer() {
  active.size = BlockDwords * sizeof(uint32_t);
  active.bytes[VersionOffset] = 0x02;
  active.bytes[VersionOffset + 2] = 0x07;
}

bool Retimer::Write(uint8_t number, std::span<const uint32_t> dwords) {
  if (!link_.enumerated)
    return false;
  if (number == Data) {
    std::ranges::copy(dwords, link_.data.begin());
    link_.dataDwords = dwords.size();
  } else if (number == Metadata && dwords.size() == 1) {
    link_.metadata = dwords[0];
  } else if (number == Opcode && dwords.size() == 1) {
    link_.opcode = dwords[0];
    link_.busyReadsLeft = busyReads;
    link_.answer = Run(link_.opcode);
  } else {
    ++violations;
  }
  return true;
}

std::optional<uint32_t> Retimer::Read(uint8_t number) {
  if (!link_.enumerated)
    return std::nullopt;
  switch (number) {
    case Opcode:
      if (link_.busyReadsLeft == 0)
        return link_.answer;
      --link_.busyReadsLeft;
      return link_.opcode;
    case Metadata:
      return link_.metadata;
    case Data:
      return link_.data[0];
    default:
      ++violations;
      return std::nullopt;
  }
}

Signature Retimer::Run(Signature value) {
  if (value == fault.opcode) {
    if (fault.spared == 0)
      return fault.answer;
    --fault.spared;
  }
  const sideband::Opcode opcode{value};
  if (opcode == sideband::Opcode::SetInboundTransmitter ||
      opcode == sideband::Opcode::UnsetInboundTransmitter) {
    link_.transmitterOn = opcode == sideband::Opcode::SetInboundTransmitter;
    return sideband::AnswerDone;
  }
  if (link_.transmitterOn && RunNvmOpcode(opcode))
    return sideband::AnswerDone;
  ++violations;
  return sideband::AnswerError;
}

bool Retimer::RunNvmOpcode(sideband::Opcode opcode) {
  const uint32_t offset = link_.metadata & OffsetMask;
  switch (opcode) {
    case sideband::Opcode::SetNvmOffset:
      staged_.size = 0;
      return link_.offsetSet = offset == 0;
    case sideband::Opcode::WriteNvmBlock:
      return link_.offsetSet && WriteBlock();
    case sideband::Opcode::AuthenticateNvm:
      if (!std::exchange(link_.offsetSet, false) || staged_.size == 0)
        return false;
      active = staged_;
      link_.enumerated = false;  // It restarts.
      return true;
    case sideband::Opcode::ReadNvm:
      if (!FitsIn(offset, sizeof(uint32_t), active.size))
        return false;
      memcpy(link_.data.data(), &active.bytes[offset], sizeof(uint32_t));
      return true;
    default:
      return false;
  }
}

bool Retimer::WriteBlock() {
  const size_t size = std::exchange(link_.dataDwords, 0) * sizeof(uint32_t);
  if (size == 0 || !FitsIn(staged_.size, size, staged_.bytes.size()))
    return false;
  memcpy(&staged_.bytes[staged_.size], link_.data.data(), size);
  staged_.size += size;
  ++blockWrites;
  return true;
}

}  // namespace qyx::board
