#include "library/firmware_info/update_progress.h"

#include <algorithm>

#include "include/firmware_info.h"
#include "include/flash_access.h"
#include "library/flash_device/flash_device.h"
#include "library/flash_map/flash_map.h"
#include "library/variable/variable.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

struct UpdateProgressLibrary {
  static EFI_STATUS Start() { return VarLibConstructor(); }

  UpdateProgressMode mode;
};

struct UpdateMarkerLibrary {
  EFI_STATUS Start() {
    TRY(FdmLibConstructor());
    region = FdmGetRegion(UpdateMarkerRegion).ValueOr({});
    return FlashDeviceLibConstructor();
  }

  bool HasRegion() const { return region.size >= sizeof UpdateMarker; }

  AddressRange region;
};

EFI_STATUS Erase(uint64_t address, size_t size) {
  auto* access = FindProtocol<FlashAccessProtocol>();
  return access != nullptr ? access->Erase(access, address, &size)
                           : FlashDeviceErase(address, size);
}

EFI_STATUS Write(uint64_t address, ByteSpan bytes) {
  auto* access = FindProtocol<FlashAccessProtocol>();
  size_t size = bytes.size();
  return access != nullptr ? access->Write(access, address, &size, bytes.data())
                           : FlashDeviceProgram(address, bytes);
}

}  // namespace

EFI_STATUS UpdateProgressLibConstructor(UpdateProgressMode mode) {
  return StartOnce<UpdateProgressLibrary>(mode);
}

UpdateProgressMode GetUpdateProgressMode() { return ImageState<UpdateProgressLibrary>().mode; }

Result<uint32_t> GetUpdateProgress() { return ReadVariableAs<uint32_t>(UpdateProgressVariable); }

EFI_STATUS SetUpdateProgress(uint32_t phase) {
  return VarLibSetVariableViaSmi(UpdateProgressVariable, NonVolatileBootAccess, BytesOf(phase));
}

EFI_STATUS ClearUpdateProgress() {
  return VarLibSetVariableViaSmi(UpdateProgressVariable, NonVolatileBootAccess, {});
}

bool IsUpdateProgressState4() {
  return GetUpdateProgressMode() == UpdateProgressMode::Extended &&
         GetUpdateProgress().ValueOr(0) == 4;
}

bool IsDevFwCapsuleUpdateSet() {
  return Succeeded(ReadVariableAs<uint8_t>(DevFwCapsuleUpdateVariable));
}

EFI_STATUS UpdateMarkerLibConstructor() { return StartOnce<UpdateMarkerLibrary>(); }

bool IsUpdateMarkerSet() {
  const auto address = FindUpdateMarker();
  return address && IsUpdateMarkerSetAt(*address);
}

std::optional<uint64_t> FindUpdateMarker() {
  const auto& library = ImageState<UpdateMarkerLibrary>();
  return library.HasRegion() ? std::optional{library.region.base} : std::nullopt;
}

EFI_STATUS WriteUpdateMarker(bool set) {
  if (!set && !IsUpdateMarkerSet())
    return EFI_SUCCESS;
  const auto& library = ImageState<UpdateMarkerLibrary>();
  if (!library.HasRegion())
    return EFI_NOT_FOUND;
  // A block that is larger than the region would take the neighbours with it.
  const size_t blockSize = std::min<size_t>(FlashDeviceGetBlockSize(), library.region.size);
  if (blockSize == 0)
    return EFI_UNSUPPORTED;
  TRY(Erase(library.region.base, blockSize));
  return set ? Write(library.region.base, BytesOf(UpdateMarker)) : EFI_SUCCESS;
}

}  // namespace qyx
