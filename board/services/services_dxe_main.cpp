// BoardServicesDxe: the first of our drivers. It turns the devices on and supplies what every other
// driver takes for granted.
#include <new>

#include "board/backend/log.h"
#include "board/backend/shared_devices.h"
#include "board/defaults/defaults.h"
#include "board/services/board_protocols.h"
#include "board/services/common_services.h"
#include "board/services/pcd_database.h"
#include "platform/runtime/firmware_volume.h"
#include "platform/runtime/image.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/dxe_services.h"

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

// The packer leaves some images uncompressed in a volume of their own, which the host does not
// know of by itself. Its drivers join the dispatch as soon as it does.
EFI_STATUS AnnouncePlainVolume() {
  const Bytes location = TRY(ReadFirmwareSection(PlainVolumeFile));
  ByteReader reader{location};
  const uint64_t address = TRY(reader.Read<uint64_t>());
  const uint64_t size = TRY(reader.Read<uint64_t>());
  const auto* dxe = static_cast<EFI_DXE_SERVICES*>(FindConfigurationTable(DXE_SERVICES_TABLE_GUID));
  if (dxe == nullptr)
    return EFI_NOT_FOUND;
  EFI_HANDLE volume = nullptr;
  return dxe->ProcessFirmwareVolume(reinterpret_cast<const void*>(address), size, &volume);
}

EFI_STATUS StartServices() {
  TRY(StartOnce<PcdDatabase>());
  if (const EFI_STATUS status = AnnouncePlainVolume(); Failed(status) && status != EFI_NOT_FOUND)
    return status;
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
