// UpdateProbeDxe: asks for capsule delivery on a new board, and is a device whose capsules are
// lines for the log. It also tries to reset the machine during the retimer's update.
#include "board/backend/log.h"
#include "include/capsule_delivery.h"
#include "library/capsule/capsule.h"
#include "library/variable/variable.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/console.h"
#include "platform/uefi/graphics.h"

namespace qyx::test {
namespace {

using Fmp = EFI_FIRMWARE_MANAGEMENT_PROTOCOL;

constexpr EFI_GUID ProbeImageType = "7b0e5a42-93c1-4d6f-8e25-c4a1f96d03b7"_guid;

EFI_STATUS EFIAPI Describe(Fmp*, size_t* size, EFI_FIRMWARE_IMAGE_DESCRIPTOR* descriptor,
                           uint32_t* version, uint8_t* count, size_t* stride, uint32_t*,
                           char16_t**) {
  if (std::exchange(*size, sizeof *descriptor) < sizeof *descriptor)
    return EFI_BUFFER_TOO_SMALL;
  *descriptor = {.ImageIndex = 1, .ImageTypeId = ProbeImageType};
  *version = EFI_FIRMWARE_IMAGE_DESCRIPTOR_VERSION;
  *count = 1;
  *stride = sizeof *descriptor;
  return EFI_SUCCESS;
}

EFI_STATUS SwitchTo1024By768() {
  auto* display = TRY(HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(SystemTable().ConsoleOutHandle));
  for (uint32_t mode = 0;; ++mode) {
    size_t size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    TRY(display->QueryMode(display, mode, &size, &info));
    if (info->HorizontalResolution == 1024 && info->VerticalResolution == 768)
      return display->SetMode(display, mode);
  }
}

EFI_STATUS EFIAPI TakeCapsule(Fmp*, uint8_t, const void* image, size_t size, const void*,
                              EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS progress, char16_t**) {
  const Capsule capsule = TRY(Capsule::Parse(BytesAt(image, size)));
  const AsciiView text{reinterpret_cast<const char*>(capsule.Body().data()), capsule.Body().size()};
  if (text.contains("half")) {
    TRY(SwitchTo1024By768());
    TRY(progress(50));
  }
  board::Log("capsule '%a' with flags %x", text, capsule.Flags());
  for (EFI_INPUT_KEY key; text.contains("wait");) {
    if (Succeeded(SystemTable().ConIn->ReadKeyStroke(SystemTable().ConIn, &key)))
      break;
  }
  return EFI_SUCCESS;
}

class UpdateProbe {
 public:
  EFI_STATUS Start() {
    if (!VariableExists(OsIndicationsVariable)) {
      TRY(WriteVariable(OsIndicationsVariable, NonVolatileRuntimeAccess,
                        BytesOf(EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED |
                                EFI_OS_INDICATIONS_TIMESTAMP_REVOCATION)));
      TRY(timer_.CreateTimer(TPL_CALLBACK, [this] { TryToReset(); }));
      TRY(timer_.SetTimer(TimerPeriodic, TimerMilliseconds(500)));
    }
    return InstallProtocol<Fmp>(fmp_);
  }

 private:
  void TryToReset() {
    if (!VariableExists(DevFwCapsuleUpdateVariable))
      return;
    RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    board::Log("the reset was ignored");
    timer_.Close();
  }

  Fmp fmp_{.GetImageInfo = Describe, .SetImage = TakeCapsule};
  Event timer_;
};

}  // namespace
}  // namespace qyx::test

EFI_STATUS qyx::ImageMain() { return StartOnce<test::UpdateProbe>(); }
