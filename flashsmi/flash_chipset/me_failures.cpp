#include "flashsmi/flash_chipset/me_failures.h"

#include "platform/runtime/bits.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/status_code.h"

namespace qyx::flash_chipset {

EFI_STATUS ReportMeFailure(MeOperation operation, EFI_STATUS status) {
  constexpr BitField ErrorNumber{0, 5};
  if (Succeeded(status))
    return status;
  if (const auto* reporter = FindProtocol<EFI_SMM_STATUS_CODE_PROTOCOL>()) {
    const uint32_t value =
        ErrorNumber.With(std::to_underlying(operation), std::to_underlying(status));
    (void)reporter->ReportStatusCode(reporter, EFI_ERROR_CODE, value, 0, nullptr, nullptr);
  }
  return status;
}

}  // namespace qyx::flash_chipset
