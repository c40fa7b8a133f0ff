// BootManagerDxe: what the laptop's boot manager does with the two policies. The host firmware's
// own goes on to connect the devices and to start the boot options.
#pragma once

#include "platform/runtime/event.h"
#include "platform/uefi/boot_services.h"

namespace qyx::board {

struct BootManagerEntryProtocol {
  static constexpr EFI_GUID Guid = "92f4c1a7-5e08-4d63-b7a9-0c3e68d1f52b"_guid;

  // Once the consoles are connected, and before the host reads BootOrder.
  EFI_STATUS(EFIAPI* Run)(BootManagerEntryProtocol* self);
};

class BootManager : public BootManagerEntryProtocol {
 public:
  BootManager();

  EFI_STATUS Start();

 private:
  EFI_STATUS Run();
  void OnReadyToBoot();
  EFI_STATUS StartImage(EFI_HANDLE image, size_t* exitDataSize, char16_t** exitData);
  void BeforeBoot();
  void ShowLogo();

  Event readyToBoot_;
  // The host's, which ours calls.
  decltype(EFI_BOOT_SERVICES::StartImage) hostStartImage_ = nullptr;
  // Between ready-to-boot and the start of the option.
  bool aboutToBoot_ = false;
  bool logoShown_ = false;
};

}  // namespace qyx::board
