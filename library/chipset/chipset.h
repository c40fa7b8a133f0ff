// ChipsetLibrary: the fixed places of the PCH. Only the SMBus base needs a constructor.
#pragma once

#include <optional>

#include "include/power_registers.h"
#include "platform/hardware/pci.h"
#include "platform/runtime/result.h"

namespace qyx {

inline constexpr PciFunction PchLpc{0, 31, 0};
inline constexpr PciFunction PchSmbus{0, 31, 4};
inline constexpr PciFunction PchSpi{0, 31, 5};
inline constexpr PciFunction PchSata{0, 23, 0};

constexpr uint32_t LpcPciOffset() { return PchLpc.Offset(); }
constexpr uint32_t SmbusPciOffset() { return PchSmbus.Offset(); }
constexpr uint32_t SpiPciOffset() { return PchSpi.Offset(); }

constexpr uint64_t PciFunctionMmioBase(uint8_t bus, uint8_t device, uint8_t function) {
  return PciFunction{bus, device, function}.Base();
}

// The PCH has one SATA controller.
inline constexpr uint8_t NoSuchController = 0xFF;
constexpr uint8_t SataDeviceNumber(size_t index) {
  return index == 0 ? PchSata.device : NoSuchController;
}
constexpr uint8_t SataFunctionNumber(size_t index) {
  return index == 0 ? PchSata.function : NoSuchController;
}

enum class PchSeries : uint8_t { H = 1, Lp = 2, Unknown = 0xFF };

PchSeries PchSeriesFromLpcDeviceId(uint16_t deviceId);
PchSeries GetPchSeries();
inline bool IsPchH() { return GetPchSeries() == PchSeries::H; }

// Sets or clears the bit of the PCH's private register that guards flash access.
void SetFlashAccessPcrBit(bool set);

EFI_STATUS SmbusLibConstructor();
// The I/O base that the constructor found, if the controller had one.
std::optional<uint16_t> GetSmbusBase();

}  // namespace qyx
