// PlatformPowerSmm: the power button, resets, the way into each sleep state, the embedded
// controller's events, and the chipset's share of a switch to ACPI mode.
#pragma once

#include "platform/runtime/smm.h"
#include "smm/platform_power/options.h"
#include "smm/platform_power/settings.h"

namespace qyx::platform_power {

struct ApmPorts {
  uint16_t control = 0xB2;
  uint16_t status = 0xB3;
};

// Calls a `PowerHookProtocol`, if SMM has it.
void RunHook(const EFI_GUID& hook);

class Driver {
 public:
  explicit Driver(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

  ApmPorts Apm() const { return apmPorts_; }

 private:
  // platform_power.cpp
  EFI_STATUS StartLibraries();
  void SelectApmPorts();
  void FindNvsArea();
  void RegisterButtonAndSoftwareSmis();
  void RegisterOption121Notifications();
  void HoldOption121Service();
  void AnswerOption121Request();
  EFI_STATUS PowerButtonHandler(EFI_HANDLE, const void*, void*, size_t*);
  EFI_STATUS ResetSwSmiHandler();
  EFI_STATUS GraphicsModeSwSmiHandler();

  // acpi_hooks.cpp
  void RegisterAcpiHooks();
  void AcpiEnableHook();
  void AcpiDisableHook();
  void StateRestoreHook();
  void AfterRestoreHook();
  void PublishAcStatus();
  void SaveStateForResume();

  // sleep.cpp
  void RegisterSleepHandlers(const EFI_SMM_SX_DISPATCH2_PROTOCOL& dispatcher);
  template <auto Method>
  static EFI_STATUS EFIAPI SleepHandler(EFI_HANDLE, const void*, void*, size_t*);
  void EnterS1();
  void EnterS3();
  void EnterS4();
  void EnterS5();
  void FinishS5();
  void PrepareSleep(EFI_SLEEP_TYPE type);
  void SetPcieWakeDisable();
  void ClearPcieWakeDisable();
  void SetGpeBit15();
  void ArmWakePad();
  void SaveGraphics();
  void BackupCmos();

  // ec_event.cpp
  void EcEventHandler(EFI_HANDLE);

  Settings settings_;
  Options options_{};
  ApmPorts apmPorts_;
  SmramMap smram_;
  ChipsetState chipsetState_{settings_.chipsetState, smram_};
  uint8_t* nvsArea_ = nullptr;
  void* option121Service_ = nullptr;

  SoftwareSmi resetSmi_;
  SoftwareSmi graphicsModeSmi_;
  SmmProtocolNotify acpiEnable_;
  SmmProtocolNotify acpiDisable_;
  SmmProtocolNotify beforeRestore_;
  SmmProtocolNotify afterRestore_;
  SmmProtocolNotify option121Arrival_;
  SmmProtocolNotify option121Request_;
};

}  // namespace qyx::platform_power
