#include "board/services/flash_access.h"

#include "library/flash_device/flash_device.h"
#include "library/spi_flash/descriptor.h"
#include "library/spi_flash/spi_flash.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

AddressRange WholeFlash() {
  const uint64_t start = SpiGetFlashBase() - SpiGetBiosRegionOffset();
  return {start, ConfiguredBiosWindow.End() - start};
}

}  // namespace

FlashAccess::FlashAccess()
    : FlashAccessProtocol{.GetFlashInfo = Thunk<&FlashAccess::GetFlashInfo>,
                          .Read = Thunk<&FlashAccess::Read>,
                          .Write = Thunk<&FlashAccess::Write>,
                          .Erase = Thunk<&FlashAccess::Erase>,
                          .GetRegionTable = Thunk<&FlashAccess::GetRegionTable>,
                          .GetComponentCount = Thunk<&FlashAccess::GetComponentCount>,
                          .ConvertAddress = Thunk<&FlashAccess::ConvertAddress>,
                          .AccessEnable = &accessEnable_} {}

EFI_STATUS FlashAccess::Start() {
  TRY(SpiLibConstructor());
  TRY(FlashDeviceLibConstructor());
  componentCount_ = TRY(SpiGetComponentCount());
  return InstallProtocol<FlashAccessProtocol>(*this);
}

EFI_STATUS FlashAccess::GetFlashInfo(FlashDeviceContext* context) {
  if (context == nullptr)
    return EFI_INVALID_PARAMETER;
  const FlashDeviceContext* current = FlashDeviceGetCurrent();
  if (current == nullptr)
    return EFI_NOT_FOUND;
  *context = *current;
  return EFI_SUCCESS;
}

EFI_STATUS FlashAccess::Read(size_t address, size_t offset, size_t* size, void* buffer) {
  if (size == nullptr || buffer == nullptr || AddressRange{address, offset}.Wraps() ||
      !WholeFlash().Contains({address + offset, *size}))
    return EFI_INVALID_PARAMETER;
  ReadMmioBytes(address + offset, MutableBytesAt(buffer, *size));
  return EFI_SUCCESS;
}

EFI_STATUS FlashAccess::Write(size_t address, size_t* size, const void* buffer) {
  if (size == nullptr || buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  // Callers that try again pass the same size again, so it is left as it is.
  return FlashDeviceProgram(address, BytesAt(buffer, *size));
}

EFI_STATUS FlashAccess::Erase(size_t address, size_t* size) {
  if (size == nullptr)
    return EFI_INVALID_PARAMETER;
  return FlashDeviceErase(address, *size);
}

EFI_STATUS FlashAccess::GetRegionTable(SpiRegionTable* table) {
  if (table == nullptr)
    return EFI_INVALID_PARAMETER;
  *table = SpiGetRegionTable();
  return EFI_SUCCESS;
}

EFI_STATUS FlashAccess::GetComponentCount(uint8_t* count) {
  if (count == nullptr)
    return EFI_INVALID_PARAMETER;
  *count = componentCount_;
  return EFI_SUCCESS;
}

EFI_STATUS FlashAccess::ConvertAddress(size_t address, uint32_t* converted) {
  if (converted == nullptr || !WholeFlash().Contains(address))
    return EFI_INVALID_PARAMETER;
  *converted = static_cast<uint32_t>(address);
  return EFI_SUCCESS;
}

}  // namespace qyx::board
