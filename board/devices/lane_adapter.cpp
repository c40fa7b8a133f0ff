#include "board/devices/lane_adapter.h"

#include <algorithm>

#include "include/lane_sideband.h"

namespace qyx::board {

bool LaneAdapter::Write(uint16_t offset, std::span<const uint32_t> dwords) {
  if (offset == sideband::Data && dwords.size() <= registers_.data.size()) {
    std::ranges::copy(dwords, registers_.data.begin());
    return true;
  }
  if (offset != sideband::Control || dwords.size() != 1 || (dwords[0] & sideband::Pending) == 0)
    return false;
  registers_.control =
      (dwords[0] & ~sideband::Pending) | (Transfer(dwords[0]) ? 0 : sideband::NoResponse);
  registers_.busyReadsLeft = busyReads;
  return true;
}

std::optional<uint32_t> LaneAdapter::Read(uint16_t offset) {
  const bool busy = registers_.busyReadsLeft != 0;
  if (offset == sideband::Data && !busy)
    return registers_.data[0];
  if (offset != sideband::Control)
    return std::nullopt;
  if (!busy)
    return registers_.control;
  --registers_.busyReadsLeft;
  return registers_.control | sideband::Pending;
}

void LaneAdapter::Reset() {
  registers_ = {};
  retimer.SetPower(false);
}

bool LaneAdapter::Transfer(uint32_t control) {
  const auto number = static_cast<uint8_t>(sideband::Number.Get(control));
  const bool isWrite = (control & sideband::IsWrite) != 0;
  const size_t dwords = sideband::Length.Get(control) / sizeof(uint32_t);
  if (sideband::Target.Get(control) == sideband::TargetRouter)
    return dwords == 1 && TransferWithRouter(number, isWrite);
  return sideband::Target.Get(control) == sideband::TargetRetimer &&
         sideband::Index.Get(control) == 1 && registers_.offline && dwords >= 1 &&
         dwords <= registers_.data.size() && TransferWithRetimer(number, isWrite, dwords);
}

bool LaneAdapter::TransferWithRouter(uint8_t number, bool isWrite) {
  uint32_t& data = registers_.data[0];
  if (number == Retimer::Metadata && isWrite)
    registers_.metadata = data;
  else if (number == Retimer::Opcode && isWrite)
    registers_.answer = Run(data);
  else if (number == Retimer::Opcode)
    data = registers_.answer;
  else
    return false;
  return true;
}

bool LaneAdapter::TransferWithRetimer(uint8_t number, bool isWrite, size_t dwords) {
  uint32_t& data = registers_.data[0];
  if (noise.count != 0 && noise.number == number && noise.onWrites == isWrite &&
      noise.value.value_or(data) == data) {
    --noise.count;
    return false;
  }
  if (isWrite)
    return retimer.Write(number, std::span{registers_.data}.first(dwords));
  const std::optional<uint32_t> value = retimer.Read(number);
  data = value.value_or(data);
  return value.has_value();
}

Signature LaneAdapter::Run(Signature value) {
  const sideband::Opcode opcode{value};
  if (opcode == sideband::Opcode::OfflineMode)
    registers_.offline = registers_.metadata == 0;
  else if (opcode == sideband::Opcode::EnumerateRetimers && registers_.offline)
    retimer.Enumerate();
  else
    return sideband::AnswerUnsupported;
  return sideband::AnswerDone;
}

}  // namespace qyx::board
