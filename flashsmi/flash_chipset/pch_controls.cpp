#include "flashsmi/flash_chipset/pch_controls.h"

#include "library/chipset/chipset.h"
#include "library/chipset/cmos.h"
#include "library/chipset/timer.h"
#include "platform/hardware/cpu.h"

namespace qyx::flash_chipset {
namespace {

constexpr Port8 ResetControl{0xCF9};
constexpr uint8_t SystemReset = Bit(1);
constexpr uint8_t StartReset = Bit(2);
constexpr uint8_t PowerCycle = Bit(3);

constexpr Mmio32 ExtendedTestMode3{GetPwrmBase() + 0x1048};
constexpr uint32_t ResetIsGlobal = Bit(20);

constexpr uint8_t RtcWakeCmosIndex = 0x34;
constexpr uint16_t RtcEvent = Bit(10);
constexpr uint32_t SleepSmiEnable = Bit(4);
constexpr BitField SleepType{10, 3};
constexpr uint32_t SoftOff = 7;
constexpr uint32_t SleepEnable = Bit(13);

constexpr Port32 PciConfigAddress{0xCF8};
constexpr uint16_t PciConfigDataPort = 0xCFC;
constexpr uint32_t PciConfigEnable = Bit(31);

// The host bridge's seven registers: the first for the last segment, then two for each other one.
constexpr uint8_t FirstPamRegister = 0x80;
constexpr AddressRange LegacyRegion{0xC0000, 0x40000};
constexpr uint32_t SegmentSize = 64 * KiB;
constexpr size_t LastSegment = 3;
using PamValues = std::array<uint8_t, 7>;
constexpr PamValues ReadWritePam = {0x30, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33};
constexpr PamValues ReadOnlyPam = {0x10, 0x11, 0x11, 0x11, 0x11, 0x33, 0x33};

constexpr Mmio8 SataSubClass = PchSata.Config8(0x0A);
constexpr uint8_t RaidSubClass = 4;
constexpr uint8_t AhciSubClass = 6;
constexpr Mmio16 SataPortEnables = PchSata.Config16(0x94);
constexpr size_t SataPortCount = 8;
constexpr uint64_t SataSettleMicroseconds = 400;

void WritePam(size_t index, const PamValues& values) {
  const uint64_t offset = FirstPamRegister + index;
  PciConfigAddress.Write(PciConfigEnable | static_cast<uint32_t>(AlignDown(offset, 4)));
  Port8{PciConfigDataPort + offset % 4}.Write(values[index]);
}

}  // namespace

void Reboot(ResetScope scope) {
  WriteBackAndInvalidateCaches();
  if (scope == ResetScope::WithMe)
    ExtendedTestMode3.Or(ResetIsGlobal);
  ResetControl.Write(SystemReset | StartReset);
}

EFI_STATUS EFIAPI ResetByType(ChipsetResetType type) {
  if (type != ChipsetResetType::Hard && type != ChipsetResetType::Soft)
    return EFI_INVALID_PARAMETER;
  const uint8_t kind = type == ChipsetResetType::Hard ? SystemReset : 0;
  ResetControl.Write(kind);
  ResetControl.Write(kind | StartReset);
  Halt();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FullReset() {
  ResetControl.Write(PowerCycle | SystemReset | StartReset);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShutdownSystem() {
  if (CmosRead8(ExtendedCmos, RtcWakeCmosIndex) != 0) {
    Pm1Status.Write(RtcEvent);
    Pm1Enable.Or(RtcEvent);
  }
  // Or else the chipset would raise an SMI in place of going to sleep.
  SmiEnable.Clear(SleepSmiEnable);
  const uint32_t control = SleepType.With(Pm1Control.Read() & ~SleepEnable, SoftOff);
  Pm1Control.Write(control);
  Pm1Control.Write(control | SleepEnable);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LegacyRegionAccess(uint32_t address, uint32_t length, LegacyRegionMode mode) {
  if (mode > LegacyRegionMode::ReadOnly || length == 0 || !LegacyRegion.Contains({address, length}))
    return EFI_INVALID_PARAMETER;
  const PamValues& values = mode == LegacyRegionMode::ReadOnly ? ReadOnlyPam : ReadWritePam;
  const size_t first = (address - LegacyRegion.base) / SegmentSize;
  const size_t last = (address - LegacyRegion.base + length - 1) / SegmentSize;
  for (size_t segment = first; segment <= last; ++segment) {
    if (segment == LastSegment) {
      WritePam(0, values);
    } else {
      WritePam(2 * segment + 1, values);
      WritePam(2 * segment + 2, values);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SataPortToggle(size_t portIndex) {
  if (portIndex >= SataPortCount)
    return EFI_INVALID_PARAMETER;
  if (const uint8_t subClass = SataSubClass.Read();
      subClass != RaidSubClass && subClass != AhciSubClass)
    return EFI_DEVICE_ERROR;
  const uint64_t port = uint64_t{1} << portIndex;
  SataPortEnables.Clear(port);
  PmTimerStall(SataSettleMicroseconds);
  SataPortEnables.Or(port);
  PmTimerStall(SataSettleMicroseconds);
  return EFI_SUCCESS;
}

}  // namespace qyx::flash_chipset
