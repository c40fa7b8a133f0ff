#include "library/chipset/chipset.h"

#include "platform/runtime/bits.h"
#include "platform/runtime/image.h"

namespace qyx {
namespace {

// Port 0x6E of the private configuration space, offset 0x860.
constexpr Mmio32 FlashAccessPcr{0xFD6E0860};

struct SmbusLibrary {
  static constexpr uint16_t BaseRegister = 0x20;
  static constexpr uint16_t BaseMask = 0xFFE0;

  SmbusLibrary() {
    const auto value = static_cast<uint16_t>(PchSmbus.Config32(BaseRegister).Read());
    if (value != 0 && value != 0xFFFF)
      base = static_cast<uint16_t>(value & BaseMask);
  }

  std::optional<uint16_t> base;
};

}  // namespace

PchSeries PchSeriesFromLpcDeviceId(uint16_t deviceId) {
  if (deviceId >= 0x4380 && deviceId <= 0x439F)
    return PchSeries::H;
  if (deviceId >= 0xA080 && deviceId <= 0xA09F)
    return PchSeries::Lp;
  return PchSeries::Unknown;
}

PchSeries GetPchSeries() { return PchSeriesFromLpcDeviceId(PchLpc.Config16(pci::DeviceId).Read()); }

void SetFlashAccessPcrBit(bool set) { FlashAccessPcr.AndThenOr(~Bit(0), set ? Bit(0) : 0); }

EFI_STATUS SmbusLibConstructor() { return StartOnce<SmbusLibrary>(); }

std::optional<uint16_t> GetSmbusBase() { return ImageState<SmbusLibrary>().base; }

}  // namespace qyx
