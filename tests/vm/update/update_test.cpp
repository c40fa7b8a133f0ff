// Starts after the reset that follows the capsule files. See update_test.py.
#include "board/backend/shared_devices.h"
#include "include/capsule_delivery.h"
#include "include/retimer.h"
#include "include/secure_flash_mode.h"
#include "library/capsule/firmware_resources.h"
#include "platform/runtime/file.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/loaded_image.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using Fmp = EFI_FIRMWARE_MANAGEMENT_PROTOCOL;

constexpr uint32_t OldVersion = 207;
constexpr uint32_t NewVersion = 312;

board::Retimer& Retimer() { return board::SharedDevices().hostRouter.adapter.retimer; }

Result<Bytes> ReadFile(const char16_t* path) {
  const auto* image = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle()));
  return TRY(TRY(File::OpenVolume(image->DeviceHandle)).Open(path)).ReadAll();
}

Result<Fmp*> FindRetimerFmp() {
  const auto handles = TRY(LocateHandles<Fmp>());
  for (EFI_HANDLE handle : handles) {
    Fmp* fmp = TRY(HandleProtocol<Fmp>(handle));
    if (TRY(ReadImageInfo(*fmp)).Descriptors().Find(RetimerImageTypeGuid))
      return fmp;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS CheckRecords(uint32_t version, LAST_ATTEMPT_STATUS attempt) {
  CheckEqual(MUST(ReadVariableAs<uint32_t>(TbtRetimer1VersionVariable)), version);
  const auto resources = SystemResources();
  const auto entry =
      std::ranges::find(resources, RetimerImageTypeGuid, &EFI_SYSTEM_RESOURCE_ENTRY::FwClass);
  if (Check(entry != resources.end())) {
    CheckEqual(entry->FwVersion, version);
    CheckEqual(entry->LastAttemptVersion, NewVersion);
    CheckEqual(entry->LastAttemptStatus, attempt);
  }
  const auto result = MUST(ReadVariableAs<EFI_CAPSULE_RESULT_VARIABLE_HEADER>(
      {u"Capsule0000", EFI_CAPSULE_REPORT_GUID}));
  Check(result.CapsuleGuid == RetimerImageTypeGuid);
  CheckEqual(Succeeded(result.CapsuleStatus), attempt == LAST_ATTEMPT_STATUS_SUCCESS);
  return EFI_SUCCESS;
}

EFI_STATUS CheckRefused(const char16_t* path, LAST_ATTEMPT_STATUS expected) {
  Log("offering %s", path);
  Fmp* fmp = MUST(FindRetimerFmp());
  const Bytes capsule = MUST(ReadFile(path));
  const size_t blockWrites = Retimer().blockWrites;
  CheckEqual(fmp->SetImage(fmp, 1, capsule.data(), capsule.size(), nullptr, nullptr, nullptr),
             EFI_UNSUPPORTED);
  CheckEqual(
      MUST(ReadVariableAs<LAST_ATTEMPT_STATUS>({EsrtLastAttemptStatusName, RetimerImageTypeGuid})),
      expected);
  CheckEqual(Retimer().blockWrites, blockWrites);
  Check(!VariableExists(SecureFlashSetupModeVariable));
  return EFI_SUCCESS;
}

EFI_STATUS CheckRefusals() {
  for (const char16_t* path : {u"unsigned.cap", u"tampered.cap", u"smuggled.cap"})
    TRY(CheckRefused(path, LAST_ATTEMPT_STATUS_ERROR_AUTH_ERROR));
  TRY(CheckRefused(u"old.cap", LAST_ATTEMPT_STATUS_ERROR_INCORRECT_VERSION));

  // The power comes from the embedded controller, by way of the tool SMI.
  board::EmbeddedController& ec = board::SharedDevices().ec;
  ec.SetAcPresent(false);
  TRY(CheckRefused(u"good.cap", LAST_ATTEMPT_STATUS_ERROR_PWR_EVT_AC));
  ec.SetAcPresent(true);
  ec.SetBattery(1000, 5000);
  return CheckRefused(u"good.cap", LAST_ATTEMPT_STATUS_ERROR_PWR_EVT_BATT);
}

}  // namespace

EFI_STATUS RunChecks() {
  const board::Devices& devices = board::SharedDevices();
  CheckEqual(MUST(ReadVariableAs<uint64_t>(OsIndicationsVariable)),
             EFI_OS_INDICATIONS_TIMESTAMP_REVOCATION);
  Check((MUST(ReadVariableAs<uint64_t>({u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE})) &
         EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED) != 0);
  Check((devices.ec.ram[0xA1] & 0x80) != 0);
  Log("EC updates: %d", devices.ec.updateCount);
  Check(!VariableExists(WufuFlashEcFlagVariable));
  CheckEqual(devices.hostRouter.violations + Retimer().violations, 0u);

  if (MUST(ReadVariableAs<uint8_t>({u"SecureBoot", EFI_GLOBAL_VARIABLE})) == 0) {
    CheckEqual(Retimer().blockWrites, 0u);
    return CheckRecords(OldVersion, LAST_ATTEMPT_STATUS_ERROR_AUTH_ERROR);
  }
  const Bytes firmware = MUST(ReadFile(u"firmware.bin"));
  Check(Equal(Retimer().active.Content(), firmware));
  CheckEqual(Retimer().blockWrites, firmware.size() / 64);
  TRY(CheckRecords(NewVersion, LAST_ATTEMPT_STATUS_SUCCESS));
  return CheckRefusals();
}

}  // namespace qyx::test
