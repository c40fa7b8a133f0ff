#include "smm/platform_power/sideband.h"

#include "platform/hardware/pci.h"
#include "platform/runtime/bits.h"

namespace qyx::platform_power {
namespace {

constexpr PciFunction Bridge{0, 31, 1};
constexpr Mmio32 Address = Bridge.Config32(0xD0);
constexpr Mmio32 Data = Bridge.Config32(0xD4);
constexpr Mmio16 Status = Bridge.Config16(0xD8);
constexpr Mmio16 Routing = Bridge.Config16(0xDA);
constexpr Mmio32 ExtendedAddress = Bridge.Config32(0xDC);

// Of `Address`, above the low half of the offset.
constexpr BitField TargetPort{24, 8};
// Of `Status`.
constexpr uint16_t Busy = Bit(0);
constexpr BitField Response{1, 2};
constexpr BitField Posted{7};
constexpr BitField Opcode{8, 8};
constexpr uint16_t PoweredDown = 2;
// Of `Routing`, above the function id.
constexpr BitField Bar{8, 3};
constexpr BitField ByteEnables{12, 4};

enum class Direction : uint8_t { Read, Write };

Result<Direction> DirectionOf(SidebandOpcode opcode) {
  switch (opcode) {
    case SidebandOpcode::MemoryRead:
    case SidebandOpcode::PciConfigRead:
    case SidebandOpcode::PrivateRead:
      return Direction::Read;
    case SidebandOpcode::MemoryWrite:
    case SidebandOpcode::PciConfigWrite:
    case SidebandOpcode::PrivateWrite:
    case SidebandOpcode::GpioLockUnlock:
      return Direction::Write;
  }
  return EFI_INVALID_PARAMETER;
}

// Gives the status register.
Result<uint16_t> WaitUntilIdle(uint32_t pollLimit) {
  for (uint32_t poll = 0; poll < pollLimit; ++poll) {
    if (const uint16_t status = Status.Read(); (status & Busy) == 0)
      return status;
  }
  return EFI_TIMEOUT;
}

}  // namespace

uint32_t PcrAndThenOr32(uint8_t port, uint16_t offset, uint32_t keep, uint32_t set) {
  const uint32_t value = (Pcr(port, offset).Read() & keep) | set;
  Pcr(port, offset).Write(value);
  return value;
}

Result<uint32_t> SidebandMessage(const SidebandRequest& request, uint32_t pollLimit) {
  const Direction direction = TRY(DirectionOf(request.opcode));
  if (!Bridge.IsPresent())
    return EFI_DEVICE_ERROR;
  const uint16_t idle = TRY(WaitUntilIdle(pollLimit));

  Address.Write(TargetPort.With(request.offset & UINT16_MAX, request.port));
  ExtendedAddress.Write(request.offset >> 16);
  Status.Write(Opcode.With(Posted.With(idle, request.posted), std::to_underlying(request.opcode)));
  Routing.Write(
      ByteEnables.With(Bar.With(uint16_t{request.functionId}, request.bar), request.byteEnables));
  Data.Write(direction == Direction::Write ? request.data : 0);
  Status.Or(Busy);

  if (const uint16_t response = Response.Get(TRY(WaitUntilIdle(pollLimit))); response != 0)
    return response == PoweredDown ? EFI_NO_RESPONSE : EFI_DEVICE_ERROR;
  return direction == Direction::Read ? Data.Read() : request.data;
}

}  // namespace qyx::platform_power
