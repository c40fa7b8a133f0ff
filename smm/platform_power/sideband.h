// The two ways into the PCH's private configuration space (PCR): memory-mapped, and by a message
// through the P2SB bridge.
#pragma once

#include "platform/hardware/io.h"
#include "platform/runtime/result.h"

namespace qyx::platform_power {

constexpr Mmio32 Pcr(uint8_t port, uint16_t offset) {
  return Mmio32{0xFD000000 | uint32_t{port} << 16 | offset};
}

// Gives the value written.
uint32_t PcrAndThenOr32(uint8_t port, uint16_t offset, uint32_t keep, uint32_t set);

enum class SidebandOpcode : uint8_t {
  MemoryRead = 0,
  MemoryWrite = 1,
  PciConfigRead = 4,
  PciConfigWrite = 5,
  PrivateRead = 6,
  PrivateWrite = 7,
  GpioLockUnlock = 0x13,
};

struct SidebandRequest {
  uint8_t port;
  uint32_t offset;
  SidebandOpcode opcode;
  uint32_t data = 0;  // For the opcodes that write.
  bool posted = false;
  uint8_t byteEnables = 0xF;
  uint8_t bar = 0;
  uint8_t functionId = 0;
};

inline constexpr uint32_t SidebandPollLimit = 0x0FFFFFFF;

// Gives the data read, or written. EFI_NO_RESPONSE when the target is powered down, EFI_TIMEOUT
// when the bridge stays busy, and EFI_DEVICE_ERROR for a hidden bridge or any other refusal.
Result<uint32_t> SidebandMessage(const SidebandRequest& request,
                                 uint32_t pollLimit = SidebandPollLimit);

}  // namespace qyx::platform_power
