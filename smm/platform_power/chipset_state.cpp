#include "smm/platform_power/chipset_state.h"

#include "library/ec/ec.h"
#include "smm/platform_power/bar.h"
#include "smm/platform_power/boot_script.h"
#include "smm/platform_power/registers.h"

namespace qyx::platform_power {
namespace {

constexpr uint16_t MasterElcr = 0x4D0;
constexpr uint16_t SlaveElcr = 0x4D1;

constexpr uint16_t SecondaryBus = 0x19;
constexpr int LastConfigDword = 0xFC;

constexpr PciFunction PegPort{0, 1, 0};
constexpr PciFunction PchAudio{0, 31, 3};

constexpr Mmio32 AhciBar = PchSata.Config32(0x24);
constexpr uint32_t AhciBarFlags = 0xF;
constexpr Mmio32 DmiBar = HostBridge.Config32(0x68);
constexpr uint32_t DmiBarFlags = 1;
constexpr Mmio32 SpiBar = PchSpi.Config32(pci::Bar0);
constexpr uint32_t SpiBarFlags = 0xFFF;

struct PortWrite {
  uint16_t port;
  uint8_t value;
};

// The slave with vector 0x70, and then the master with vector 8; nothing is masked.
constexpr PortWrite InterruptControllerSetup[] = {
    {0xA0, 0x11}, {0xA1, 0x70}, {0xA1, 0x02}, {0xA1, 0x01}, {0xA1, 0x00},
    {0x20, 0x11}, {0x21, 0x08}, {0x21, 0x04}, {0x21, 0x01}, {0x21, 0x00},
};

constexpr PortWrite LegacyDmaSetup[] = {
    {0x08, 0x00}, {0xD0, 0x00},                // Both controllers
    {0x08, 0x40}, {0xD0, 0x40},                // Channel 0
    {0x08, 0x41}, {0xD0, 0x41},                // Channel 1
    {0x08, 0x42}, {0xD0, 0x42},                // Channel 2
    {0x08, 0x43}, {0xD0, 0x43},                // Channel 3
    {0xD6, 0xC0}, {0xD2, 0x00}, {0xD4, 0x00},  // The cascade
};

EFI_STATUS RecordSequence(std::span<const PortWrite> writes) {
  for (const auto& [port, value] : writes)
    TRY(RecordIoWrite8(port, value));
  return EFI_SUCCESS;
}

EFI_STATUS RecordPort(uint16_t port) { return RecordIoWrite8(port, Port8{port}.Read()); }

EFI_STATUS RecordMemory(Mmio32 location, uint32_t set = 0) {
  return RecordMemoryWrite32(location.Address(), location.Read() | set);
}

EFI_STATUS RecordConfigDword(PciFunction function, uint16_t offset) {
  return RecordPciWrite32(function, offset, function.Config32(offset).Read());
}

EFI_STATUS RecordPciDevice(const PciDumpDevice& device) {
  PciFunction function = device.function;
  if (device.bridge)
    function.bus = device.bridge->Config8(SecondaryBus).Read();
  if (function.Config32(pci::VendorId).Read() == UINT32_MAX)
    return EFI_SUCCESS;
  for (const uint8_t offset : device.offsets)
    TRY(RecordConfigDword(function, offset));
  if (device.offsets.empty()) {
    // Backwards, so that the command register turns the device on after its BARs are back.
    for (int offset = LastConfigDword; offset >= 0; offset -= sizeof(uint32_t))
      TRY(RecordConfigDword(function, offset));
  }
  return EFI_SUCCESS;
}

EFI_STATUS RecordPeg() {
  constexpr uint16_t PortControl = 0xDFC;
  constexpr uint16_t FirstBundle = 0xF8A;
  constexpr uint16_t BundleStride = 0x20;
  constexpr uint16_t BundleCount = 4;
  const auto keepSetBits = [](uint16_t offset) {
    return RecordPciAndThenOr8(PegPort, offset, UINT8_MAX, PegPort.Config8(offset).Read());
  };
  const auto keepClearBits = [](uint16_t offset) {
    return RecordPciAndThenOr8(PegPort, offset, PegPort.Config8(offset).Read(), 0);
  };
  TRY(keepSetBits(PortControl));
  for (uint16_t bundle = 0; bundle < BundleCount; ++bundle) {
    TRY(keepSetBits(FirstBundle + bundle * BundleStride));
    TRY(keepClearBits(FirstBundle + bundle * BundleStride + 1));
  }
  return EFI_SUCCESS;
}

// What the replay sets in an SPI register, whatever it held.
uint32_t ForcedSpiBits(uint32_t offset) {
  constexpr uint32_t FlashStatus = 0x04;
  constexpr uint32_t VendorCapabilities = 0xC4;
  return offset == FlashStatus ? Bit(2) : offset == VendorCapabilities ? Bit(30) : 0;
}

}  // namespace

EFI_STATUS ChipsetState::Start(bool hasPegGraphics) {
  hasPegGraphics_ = hasPegGraphics;
  return msrs_.Start();
}

EFI_STATUS ChipsetState::SaveChipsetState(StateMode mode) {
  msrs_.Transfer(mode);
  if (mode == StateMode::Restore)
    return KbcSaveRestoreCommandByte(KbcCommandByteStep::Restore);

  if (settings_.saveElcr) {
    TRY(RecordPort(MasterElcr));
    TRY(RecordPort(SlaveElcr));
  }
  (void)KbcSaveRestoreCommandByte(KbcCommandByteStep::Save);
  return RecordRegisters();
}

// Most devices are optional, so that one which is absent or misplaced does not cost the others.
EFI_STATUS ChipsetState::RecordRegisters() const {
  TRY(RecordPciDevices());
  if (settings_.savePeg && hasPegGraphics_)
    (void)RecordPeg();
  (void)RecordPmPorts();
  (void)RecordAhci();
  if (IsPchH())
    (void)RecordDmi();
  (void)RecordPciExpress();
  (void)RecordAudio();
  if (settings_.initializeInterruptControllers)
    TRY(RecordSequence(InterruptControllerSetup));
  (void)RecordSpi();
  return settings_.initializeLegacyDma ? RecordSequence(LegacyDmaSetup) : EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordPciDevices() const {
  std::span<const PciDumpDevice> devices = Lists().pciDevices;
  if (auto oemDevices = devices; settings_.oemPciDevices(oemDevices) == EFI_MEDIA_CHANGED)
    devices = oemDevices;
  for (const PciDumpDevice& device : devices)
    TRY(RecordPciDevice(device));
  return EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordPmPorts() const {
  for (const uint8_t offset : settings_.pmOffsets)
    TRY(RecordPort(GetAcpiPmBase() + offset));
  return EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordAhci() const {
  for (const uint32_t offset : Lists().ahciOffsets)
    TRY(RecordMemory(TRY(Bar{smram_, AhciBar.Read(), AhciBarFlags}.At(offset))));
  return EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordDmi() const {
  for (const uint32_t offset : settings_.dmiOffsets)
    TRY(RecordMemory(TRY(Bar{smram_, DmiBar.Read(), DmiBarFlags}.At(offset))));
  return EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordPciExpress() const {
  for (const uint32_t offset : settings_.pciExpressOffsets)
    TRY(RecordMemory(Mmio32{PciExpressBase + offset}));
  return EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordAudio() const {
  for (const uint32_t offset : settings_.audioOffsets)
    TRY(RecordConfigDword(PchAudio, offset));
  return EFI_SUCCESS;
}

EFI_STATUS ChipsetState::RecordSpi() const {
  for (const uint32_t offset : settings_.spiOffsets) {
    const Mmio32 location = TRY(Bar{smram_, SpiBar.Read(), SpiBarFlags}.At(offset));
    TRY(RecordMemory(location, ForcedSpiBits(offset)));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::platform_power
