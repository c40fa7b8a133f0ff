#include "update/retimer_fmp/checks/signature.h"

#include "platform/uefi/security.h"
#include "update/retimer_fmp/checks/signed_bytes.h"
#include "update/retimer_fmp/update_mode.h"

namespace qyx::retimer {
namespace {

EFI_STATUS TryToLoad(ByteSpan body) {
  const SecureFlashSetupMode mode;
  TRY(mode.Status());
  EFI_HANDLE image = nullptr;
  const EFI_STATUS status = BootServices().LoadImage(
      false, ImageHandle(), nullptr, const_cast<uint8_t*>(body.data()), body.size(), &image);
  // An image that violates the policy is loaded all the same.
  if (image != nullptr && (Succeeded(status) || status == EFI_SECURITY_VIOLATION))
    (void)BootServices().UnloadImage(image);
  return status;
}

const EFI_IMAGE_EXECUTION_INFO* LastImageExecution() {
  const auto* table = static_cast<const EFI_IMAGE_EXECUTION_INFO_TABLE*>(
      FindConfigurationTable(EFI_IMAGE_SECURITY_DATABASE_GUID));
  if (table == nullptr || table->NumberOfImages == 0)
    return nullptr;
  const auto* record = reinterpret_cast<const EFI_IMAGE_EXECUTION_INFO*>(table + 1);
  for (size_t index = 1; index < table->NumberOfImages; ++index)
    record = PointerTo<EFI_IMAGE_EXECUTION_INFO>(AddressOf(record) + record->InfoSize);
  return record;
}

}  // namespace

EFI_STATUS VerifySignature(ByteSpan body, std::span<const ByteSpan> blocks) {
  TRY(TryToLoad(body));
  const SignedBytes signedBytes = TRY(SignedBytes::Of(body));
  const auto isSigned = [&](ByteSpan block) { return signedBytes.Cover(block); };
  return std::ranges::all_of(blocks, isSigned) ? EFI_SUCCESS : EFI_SECURITY_VIOLATION;
}

EFI_STATUS RefineSecurityViolation(EFI_STATUS status) {
  if (status != EFI_SECURITY_VIOLATION)
    return status;
  const EFI_IMAGE_EXECUTION_INFO* last = LastImageExecution();
  const bool untested = last != nullptr && last->Action == EFI_IMAGE_EXECUTION_AUTH_UNTESTED;
  return untested ? EFI_INVALID_PARAMETER : EFI_SECURITY_VIOLATION;
}

}  // namespace qyx::retimer
