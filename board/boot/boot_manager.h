// BootManagerDxe: what the laptop's boot manager does with the two policies. The host firmware's
// own goes on to connect the devices and to start the boot options.
#pragma once

#include "platform/runtime/event.h"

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
  void BeforeBoot();
  void ShowLogo();

  Event readyToBoot_;
  bool logoShown_ = false;
};

}  // namespace qyx::board
