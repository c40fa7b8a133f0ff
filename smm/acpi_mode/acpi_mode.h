// AcpiModeSmm: tells the embedded controller when the platform enters or leaves ACPI mode, and lets
// other SMM drivers do their own work just before and just after.
#pragma once

#include "platform/runtime/smm.h"

namespace qyx::acpi_mode {

// The driver's build settings.
struct Settings {
  // The OEM's step after the embedded controller's, with the mode that it was told. None by
  // default.
  void (*oemService)(bool acpiMode) = nullptr;
};

class Driver {
 public:
  explicit Driver(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

 private:
  EFI_STATUS RegisterAcpiModeSmis();

  EFI_STATUS AcpiEnableSmi();
  EFI_STATUS AcpiDisableSmi();
  EFI_STATUS SwSmiE3Handler();

  void SetAcpiMode(bool on) const;
  void Reinstall(const EFI_GUID& notification);

  Settings settings_;
  EFI_HANDLE notificationHandle_ = nullptr;
  SoftwareSmi enableSmi_;
  SoftwareSmi disableSmi_;
  SoftwareSmi restoreSmi_;
};

}  // namespace qyx::acpi_mode
