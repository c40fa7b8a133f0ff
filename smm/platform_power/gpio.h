// The PCH's GPIO pads, for both series.
#pragma once

#include <initializer_list>

#include "include/pch_gpio.h"
#include "smm/platform_power/sideband.h"

namespace qyx::platform_power {

// The chip id in bits 8-11, and the group's index in bits 0-4.
enum class GpioGroup : uint16_t {};

struct GpioPad {
  uint32_t id;

  constexpr GpioGroup Group() const { return static_cast<GpioGroup>(id >> 16 & 0xF1F); }
  constexpr unsigned Number() const { return id & 0x1FF; }
  // Its place in a register that has one bit for each pad.
  constexpr unsigned Dword() const { return Number() / pch_gpio::PadsPerDword; }
  constexpr uint32_t Mask() const { return uint32_t{1} << Number() % pch_gpio::PadsPerDword; }
};

// One that has a bit for each pad: `&pch_gpio::Group::gpeEnable`.
using GpioRegister = uint16_t pch_gpio::Group::*;

// The platform's two-word description of a pad. See pad_config.cpp for its fields.
struct PadConfig {
  uint32_t first;
  uint32_t second;
};

struct GpioSettings {
  uint32_t sidebandPollLimit = SidebandPollLimit;
  // Takes the four lock bits of a pad's configuration. This platform locks its pads elsewhere.
  EFI_STATUS (*padLockService)(GpioPad pad, uint32_t request) = nullptr;
};

// A pad or group that this PCH does not have is EFI_INVALID_PARAMETER, a register that the group
// lacks EFI_UNSUPPORTED. Writes lift the locks that are in their way, and set them again.
class Gpio {
 public:
  explicit Gpio(const GpioSettings& settings);

  Result<uint32_t> ReadGroupRegister(GpioGroup group, unsigned dword, GpioRegister name) const;
  Result<bool> ReadPadRegisterBit(GpioPad pad, GpioRegister name) const;
  EFI_STATUS WriteGroupRegister(GpioRegister name, GpioGroup group, unsigned dword, uint32_t keep,
                                uint32_t set) const;
  EFI_STATUS WritePadConfigDword(GpioPad pad, unsigned dword, uint32_t keep, uint32_t set) const;

  // EFI_UNSUPPORTED for a pad that the host does not own.
  EFI_STATUS SetPadOutput(GpioPad pad, uint32_t value) const;
  // The same, and also for a pad that does not exist.
  EFI_STATUS SetGpioPadConfig(GpioPad pad, PadConfig config) const;

 private:
  struct Location {
    uint8_t port;
    uint16_t offset;
  };
  // The bits of a lock register that would keep a write from taking effect.
  struct Obstacle {
    Location lock;
    uint32_t bits;
  };

  Result<const pch_gpio::Group*> Find(GpioGroup group) const;
  Result<const pch_gpio::Group*> Find(GpioPad pad) const;
  Result<Location> Locate(GpioGroup group, unsigned dword, GpioRegister name) const;
  Result<Obstacle> FindObstacle(GpioGroup group, unsigned dword, GpioRegister lock,
                                uint32_t pads) const;
  Result<bool> IsHostOwned(GpioPad pad) const;

  EFI_STATUS WriteLock(Location lock, uint32_t keep, uint32_t set) const;
  EFI_STATUS WriteUnlocked(Location target, uint32_t keep, uint32_t set,
                           std::initializer_list<Obstacle> obstacles) const;
  EFI_STATUS WritePadBit(GpioPad pad, GpioRegister name, bool value) const;

  GpioSettings settings_;
  pch_gpio::Layout layout_;
};

}  // namespace qyx::platform_power
