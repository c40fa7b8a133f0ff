// The driver's share of the SMIs that AcpiModeSmm owns.
#include "include/acpi_mode.h"
#include "include/platform_nvs.h"
#include "include/platform_power.h"
#include "smm/platform_power/hybrid_graphics.h"
#include "smm/platform_power/platform_power.h"
#include "smm/platform_power/registers.h"
#include "smm/platform_power/xhci.h"

namespace qyx::platform_power {
namespace {

constexpr Port16 PostPort{0x80};

constexpr Mmio32 PmcRegister = Pcr(0xC4, 0x3300);
constexpr uint32_t PmcAcpiModeBit = Bit(2);

}  // namespace

void Driver::RegisterAcpiHooks() {
  (void)acpiEnable_.Register<&Driver::AcpiEnableHook>(SwSmiA0BeforeNotify);
  (void)acpiDisable_.Register<&Driver::AcpiDisableHook>(SwSmiA1BeforeNotify);
  (void)beforeRestore_.Register<&Driver::StateRestoreHook>(SwSmiE3BeforeNotify);
  (void)afterRestore_.Register<&Driver::AfterRestoreHook>(SwSmiE3AfterNotify);
}

void Driver::AcpiEnableHook() {
  settings_.oem.acpiEnable();
  RunHook(AcpiModeHookGuid);

  PostPort.Write(0);
  // Of the fixed events only the power button stays, and a press is not lost.
  Pm1Enable.Write(PowerButtonEvent);
  Pm1Status.Write(static_cast<uint16_t>(~PowerButtonEvent));
  RtcWrite(RtcRegister::D, 0);
  Pm1Control.Or(SciEnable);

  PublishAcStatus();
  PmRegister38.Clear(uint32_t{1} << settings_.register38Bit);
  if (options_.endUsbLegacySmis)
    (void)EndUsbLegacySmis(smram_);
  SaveStateForResume();
  if (options_.setPmcBit)
    PmcRegister.Or(PmcAcpiModeBit);
}

void Driver::PublishAcStatus() {
  if (nvsArea_ == nullptr)
    return;
  uint8_t acPresent = 1;
  const bool known =
      options_.acStatusInNvs && settings_.oem.getAcStatus(acPresent) == EFI_MEDIA_CHANGED;
  nvsArea_[nvs_offset::AcPresent] = !known || acPresent != 0 ? 1 : 0;
}

void Driver::SaveStateForResume() {
  std::optional<GpuFunctionShown> shown;
  if (settings_.hybridGraphics)
    shown.emplace();
  (void)chipsetState_.SaveChipsetState(StateMode::Save);
}

void Driver::AcpiDisableHook() { Pm1Control.Clear(SciEnable); }

void Driver::StateRestoreHook() { (void)chipsetState_.SaveChipsetState(StateMode::Restore); }

void Driver::AfterRestoreHook() {
  RunHook(StateRestoredHookGuid);
  RunHook(AcpiModeHookGuid);
}

}  // namespace qyx::platform_power
