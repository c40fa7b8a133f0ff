#include "board/devices/gpio.h"

namespace qyx::board {
namespace {

using namespace pch_gpio;

constexpr AddressRange PrivateSpace{0xFD000000, 16 * MiB};

constexpr uint16_t SidebandAddress = 0xD0;
constexpr uint16_t SidebandData = 0xD4;
constexpr uint16_t SidebandStatus = 0xD8;
constexpr uint16_t SidebandRouting = 0xDA;
constexpr uint16_t SidebandExtendedAddress = 0xDC;
constexpr uint16_t Busy = Bit(0);
constexpr BitField Response{1, 2};
constexpr uint8_t NotSupported = 1;

constexpr uint8_t PrivateRead = 6;
constexpr uint8_t LockUnlock = 0x13;

constexpr uint32_t OutputState = Bit(0);

}  // namespace

bool Gpio::Access(BusAccess& access, const Layout& layout) {
  if (sideband.Access(access)) {
    if (access.IsWrite() && (sideband.Get<uint16_t>(SidebandStatus) & Busy) != 0 &&
        !faults.neverDone)
      SendMessage();
    return true;
  }

  const auto port = static_cast<uint8_t>(access.address >> 16);
  const auto offset = static_cast<uint16_t>(access.address);
  if (access.space != BusSpace::Memory || !PrivateSpace.Contains(access.address) ||
      !Has(port, offset) || access.width != sizeof(uint32_t))
    return false;
  uint32_t& cell = At(port, offset);
  if (!access.IsWrite()) {
    access.value = cell;
    return true;
  }
  uint32_t kept = 0;
  for (const Group& group : layout.groups) {
    if (group.port == port)
      kept |= ProtectedBits(group, offset);
  }
  cell = (cell & kept) | (static_cast<uint32_t>(access.value) & ~kept);
  return true;
}

uint32_t Gpio::ProtectedBits(const Group& group, uint32_t offset) {
  if (const uint32_t place = offset - group.padConfig; place < group.padCount * PadConfigStride)
    return ProtectedConfigBits(group, place / PadConfigStride, place % PadConfigStride == 0);
  if (offset == group.gpeEnable || offset == group.smiEnable || offset == group.nmiEnable)
    return At(group.port, group.configLock);
  const AddressRange locks{group.configLock,
                           DivideRoundingUp(group.padCount, PadsPerDword) * LockStride};
  return locks.Contains(offset) ? UINT32_MAX : 0;
}

uint32_t Gpio::ProtectedConfigBits(const Group& group, unsigned pad, bool isFirstDword) {
  if ((At(group.port, group.padOwner + pad / 8 * 4) >> (pad % 8 * 4) & 3) != 0)
    return UINT32_MAX;
  const auto isSet = [&](uint16_t lock) {
    return (At(group.port, lock + pad / PadsPerDword * LockStride) >> pad % PadsPerDword & 1) != 0;
  };
  const uint32_t output = isFirstDword ? OutputState : 0;
  return (isSet(group.configLock) ? ~output : 0) | (isSet(group.outputLock) ? output : 0);
}

void Gpio::SendMessage() {
  const auto address = sideband.Get<uint32_t>(SidebandAddress);
  const auto status = sideband.Get<uint16_t>(SidebandStatus);
  const Message message{
      .port = static_cast<uint8_t>(address >> 24),
      .offset = sideband.Get<uint32_t>(SidebandExtendedAddress) << 16 | (address & UINT16_MAX),
      .opcode = static_cast<uint8_t>(status >> 8),
      .routing = sideband.Get<uint16_t>(SidebandRouting),
      .data = sideband.Get<uint32_t>(SidebandData)};
  messages.Add(message);

  const bool fails = faults.failingMessage == 1;
  if (faults.failingMessage != 0)
    --faults.failingMessage;
  uint8_t response = 0;
  if (fails)
    response = faults.status;
  else if (Has(message.port, message.offset) && message.opcode == LockUnlock)
    At(message.port, message.offset) = message.data;
  else if (Has(message.port, message.offset) && message.opcode == PrivateRead)
    sideband.Set(SidebandData, At(message.port, message.offset));
  else
    response = NotSupported;
  sideband.Set(SidebandStatus, Response.With(static_cast<uint16_t>(status & ~Busy), response));
}

}  // namespace qyx::board
