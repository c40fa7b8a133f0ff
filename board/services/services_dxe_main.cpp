// BoardServicesDxe: the first of our drivers. It turns the devices on and supplies what every other
// driver takes for granted.
#include <new>

#include "board/backend/log.h"
#include "board/backend/shared_devices.h"
#include "board/defaults/defaults.h"
#include "board/services/board_protocols.h"
#include "board/services/common_services.h"
#include "board/services/pcd_database.h"
#include "platform/runtime/protocol.h"

namespace qyx::board {
namespace {

EFI_STATUS DefinePcd(const PcdToken& token, EFI_PCD_TYPE, ByteSpan value) {
  return ImageState<PcdDatabase>().Define(token.space, token.number, value);
}

EFI_STATUS PowerOn() {
  DeviceMemory& memory = SharedMemory();
  const bool isNew = memory.stamp != DeviceMemory::ExpectedStamp;
  if (isNew)
    new (&memory.devices) Devices;
  memory.devices.legacy.present = false;
  memory.devices.Reset();

  Defaults defaults{memory.devices, isNew ? Defaults::Age::New : Defaults::Age::Used, DefinePcd};
  TRY(AddAllDefaults(defaults));
  memory.stamp = DeviceMemory::ExpectedStamp;
  return EFI_SUCCESS;
}

EFI_STATUS StartServices() {
  TRY(StartOnce<PcdDatabase>());
  TRY(PowerOn());
  TRY(StartCommonServices(SharedDevices()));
  EFI_HANDLE handle = nullptr;
  return InstallProtocol(handle, BoardServicesProtocol);
}

}  // namespace
}  // namespace qyx::board

EFI_STATUS qyx::ImageMain() {
  if (const EFI_STATUS status = board::StartServices(); Failed(status)) {
    board::Log("BoardServicesDxe: %r", status);
    Panic("the board cannot start");
  }
  return EFI_SUCCESS;
}
