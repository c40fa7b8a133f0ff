// The build settings of PlatformPowerSmm. The defaults are the shipped build.
#pragma once

#include "library/ec/ec.h"
#include "library/firmware_info/setup_options.h"
#include "platform/uefi/smm_dispatch.h"
#include "smm/platform_power/chipset_state.h"
#include "smm/platform_power/gpio.h"
#include "smm/platform_power/stored_state.h"

namespace qyx::platform_power {

// Runs the platform's power-button hook, and answers EFI_UNSUPPORTED.
EFI_STATUS OemSvcPowerButton();

// What an OEM may replace.
struct OemServices {
  // EFI_SUCCESS from either of these ends the SMI without the driver's own action.
  EFI_STATUS (*powerButton)() = OemSvcPowerButton;
  EFI_STATUS (*reset)() = [] { return EFI_UNSUPPORTED; };

  void (*acpiEnable)() = [] {};
  // EFI_MEDIA_CHANGED when `acPresent` is to be used.
  EFI_STATUS (*getAcStatus)(uint8_t& acPresent) = OemSvcGetAcStatus;

  // The first step of S3, S4 and S5, on a platform that has the wake capability.
  void (*prepareSleep)(EFI_SLEEP_TYPE type, uint32_t argument) = [](EFI_SLEEP_TYPE, uint32_t) {};
  void (*enterS1)() = [] {};
  void (*enterS3)() = [] {};
  // Has a registration of its own, after the driver's handler.
  void (*enterS5)() = [] {};
  EFI_STATUS (*syncFastBootSwitch)(EFI_SLEEP_TYPE type) = SyncFbswif;

  // 1: ports 0xB2 and 0xB3; 2: ports 0xB0 and 0xB1.
  uint8_t (*selectApmPorts)() = [] { return uint8_t{1}; };
};

struct Settings {
  bool ecEventWaypoint = true;
  // Takes the event from the embedded controller with its query command.
  bool ecQuery = false;
  bool hybridGraphics = false;
  // Only together with `hybridGraphics`.
  bool graphicsModeSmi = false;
  // Copies the CMOS into `CmosVariable` on the way to S3, S4 and S5.
  bool cmosBackup = false;
  bool newCentury = true;
  Option121Source option121 = Option121Source::Fixed;
  bool holdOption121Service = false;
  // The bit of `PmRegister38` that ACPI mode clears.
  uint8_t register38Bit = 1;

  ChipsetStateSettings chipsetState;
  GpioSettings gpio;
  OemServices oem;
};

}  // namespace qyx::platform_power
