// The registers that a resume from S3 would otherwise lose. They are captured when the operating
// system enters ACPI mode.
#pragma once

#include "library/chipset/chipset.h"
#include "platform/runtime/smm.h"
#include "smm/platform_power/msr_store.h"

namespace qyx::platform_power {

struct PciDumpDevice {
  PciFunction function;
  // Of dwords. None stands for all 64, from the last to the first.
  std::span<const uint8_t> offsets;
  // For a device behind a bridge, whose secondary bus then takes the place of `function.bus`.
  std::optional<PciFunction> bridge;
};

struct SeriesLists {
  std::span<const PciDumpDevice> pciDevices;
  std::span<const uint32_t> ahciOffsets;
};

// Which registers are listed is the platform's choice. This one lists none.
struct ChipsetStateSettings {
  std::span<const uint16_t> msrs;
  SeriesLists lpSeries;
  SeriesLists hSeries;
  std::span<const uint8_t> pmOffsets;
  std::span<const uint32_t> dmiOffsets;  // H series only.
  std::span<const uint32_t> pciExpressOffsets;
  std::span<const uint32_t> audioOffsets;  // In the configuration space of D31:F3.
  std::span<const uint32_t> spiOffsets;

  bool saveElcr = false;
  bool savePeg = false;
  bool initializeInterruptControllers = false;
  bool initializeLegacyDma = false;

  // EFI_MEDIA_CHANGED when the OEM has put other devices in the place of the series' own.
  EFI_STATUS (*oemPciDevices)(std::span<const PciDumpDevice>& devices) =
      [](std::span<const PciDumpDevice>&) { return EFI_UNSUPPORTED; };
};

class ChipsetState {
 public:
  ChipsetState(const ChipsetStateSettings& settings, const SmramMap& smram)
      : settings_(settings), smram_(smram), msrs_(settings.msrs) {}

  EFI_STATUS Start(bool hasPegGraphics);

  // A restore covers what the boot script cannot: the MSRs and the keyboard controller.
  EFI_STATUS SaveChipsetState(StateMode mode);

 private:
  const SeriesLists& Lists() const { return IsPchH() ? settings_.hSeries : settings_.lpSeries; }

  EFI_STATUS RecordRegisters() const;
  EFI_STATUS RecordPciDevices() const;
  EFI_STATUS RecordPmPorts() const;
  EFI_STATUS RecordAhci() const;
  EFI_STATUS RecordDmi() const;
  EFI_STATUS RecordPciExpress() const;
  EFI_STATUS RecordAudio() const;
  EFI_STATUS RecordSpi() const;

  const ChipsetStateSettings& settings_;
  const SmramMap& smram_;
  MsrStore msrs_;
  bool hasPegGraphics_ = false;
};

}  // namespace qyx::platform_power
