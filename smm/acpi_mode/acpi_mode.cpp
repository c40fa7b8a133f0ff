#include "smm/acpi_mode/acpi_mode.h"

#include "include/acpi_mode.h"
#include "library/chipset/post_code.h"
#include "library/ec/ec.h"
#include "platform/runtime/protocol.h"

namespace qyx::acpi_mode {
namespace {

constexpr uint32_t EnableStartPostCode = 0xA6;
constexpr uint32_t EnableEndPostCode = 0xA7;
constexpr uint32_t DisableStartPostCode = 0xA8;
constexpr uint32_t DisableEndPostCode = 0xA9;

}  // namespace

EFI_STATUS Driver::Start() {
  TRY(PostCodeLibConstructor());
  TRY(EcLibConstructor());
  return RegisterAcpiModeSmis();
}

// Each SMI is served on its own: one that cannot be registered takes nothing from the others, and
// the driver stays loaded for them.
EFI_STATUS Driver::RegisterAcpiModeSmis() {
  (void)enableSmi_.Register<&Driver::AcpiEnableSmi>(AcpiEnableSwSmi);
  (void)disableSmi_.Register<&Driver::AcpiDisableSmi>(AcpiDisableSwSmi);
  (void)restoreSmi_.Register<&Driver::SwSmiE3Handler>(StateRestoreSwSmi);
  return EFI_SUCCESS;
}

EFI_STATUS Driver::AcpiEnableSmi() {
  ReportPostCode(EnableStartPostCode);
  Reinstall(SwSmiA0BeforeNotify);
  SetAcpiMode(true);
  ReportPostCode(EnableEndPostCode);
  Reinstall(SwSmiA0AfterNotify);
  return EFI_SUCCESS;
}

EFI_STATUS Driver::AcpiDisableSmi() {
  ReportPostCode(DisableStartPostCode);
  Reinstall(SwSmiA1BeforeNotify);
  SetAcpiMode(false);
  ReportPostCode(DisableEndPostCode);
  Reinstall(SwSmiA1AfterNotify);
  return EFI_SUCCESS;
}

EFI_STATUS Driver::SwSmiE3Handler() {
  Reinstall(SwSmiE3BeforeNotify);
  SetAcpiMode(true);
  Reinstall(SwSmiE3AfterNotify);
  return EFI_SUCCESS;
}

void Driver::SetAcpiMode(bool on) const {
  // A controller that is stuck is logged in the CMOS, and must not hold up the other drivers' work.
  (void)EcDrainAndSetAcpiMode(on);
  if (settings_.oemService != nullptr)
    settings_.oemService(on);
}

// Only an installation runs the listeners, so the instance of the last SMI has to go first.
void Driver::Reinstall(const EFI_GUID& notification) {
  if (notificationHandle_ != nullptr)
    (void)UninstallProtocol(notificationHandle_, notification);
  // A handle goes with its last protocol, so after a failure ours may be gone, now or next time.
  if (Failed(InstallProtocol(notificationHandle_, notification)))
    notificationHandle_ = nullptr;
}

}  // namespace qyx::acpi_mode
