// AcpiConfigDxe: fills the ACPI NVS area and installs the SSDTs and the NHLT.
#pragma once

#include "include/platform_nvs.h"
#include "library/ec/ec.h"
#include "platform/runtime/event.h"
#include "tables/acpi_config/nhlt.h"

namespace qyx::acpi_config {

struct Settings {
  // The board vendor's audio DSP configurations.
  DspBlobs dspBlobs{};

  // Has answered when it returns EFI_MEDIA_CHANGED.
  EFI_STATUS (*OemAcStatusService)(uint8_t& acPresent) = OemSvcGetAcStatus;

  // Has answered when it sets `status` to EFI_SUCCESS. Bit 0 of `value` goes to NVS byte 0x034.
  void (*OemAcpiBoardHook)(EFI_STATUS& status, uint8_t& value) = [](EFI_STATUS&, uint8_t&) {};

  // The last word on both areas.
  void (*OemAcpiFinalHook)(uint8_t* area, uint8_t* secondArea) = [](uint8_t*, uint8_t*) {};
};

class AcpiConfig {
 public:
  explicit AcpiConfig(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

 private:
  // Gives the number of enabled ones.
  Result<size_t> CountProcessors();
  void ProbePlatform(NvsInputs& inputs) const;
  void FillNvsAreas(const NvsInputs& inputs) const;
  void InstallTables(const SetupCopies& setup) const;
  void Ps2AuxProbeAtReadyToBoot();

  Settings settings_;
  PlatformNvsAreaProtocol nvs_{};
  Event readyToBoot_;

  // One entry for each processor. They are kept, but nothing fills them.
  Vector<std::array<uint32_t, 3>> processorIds_;
  Vector<uint64_t> processorOrder_;
};

}  // namespace qyx::acpi_config
