#include "smm/smbios_pnp/gpnv.h"

#include <algorithm>

#include "include/smbios_pnp.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"

namespace qyx::smbios_pnp {
namespace {

constexpr size_t AreaLimit = 32;
constexpr uint64_t WriteBlockSize = 64 * KiB;
constexpr unsigned FailureLimit = 100;
constexpr uint8_t Erased = 0xFF;

Result<Bytes> ReadFlash(uint64_t address, uint64_t size) {
  Bytes bytes = TRY(Bytes::WithSize(size));
  ReadMmioBytes(address, bytes);
  return bytes;
}

}  // namespace

EFI_STATUS GpnvStore::Start(const Settings& settings) {
  flash_ = FindProtocol<FlashAccessProtocol>();
  std::span<const OemGpnvEntry> entries;
  if (settings.oemGpnvAreas(entries) != EFI_MEDIA_CHANGED || entries.size() >= AreaLimit)
    return EFI_SUCCESS;
  for (const OemGpnvEntry& entry : entries)
    TRY(areas_.Append({entry.handle, entry.size, entry.size, entry.address}));
  available_ = true;
  return EFI_SUCCESS;
}

// Callers number the areas from 0, so the search begins at the slot whose number is the handle, and
// an area listed before that slot is not found under it.
const GpnvAreaRecord* GpnvStore::Find(uint16_t handle) const {
  if (handle >= areas_.size())
    return nullptr;
  const auto rest = std::span{areas_}.subspan(handle);
  const auto area = std::ranges::find(rest, handle, &GpnvAreaRecord::handle);
  return area != rest.end() ? &*area : nullptr;
}

uint16_t GpnvStore::HandleAfter(const GpnvAreaRecord& area) const {
  const GpnvAreaRecord* next = &area + 1;
  return next != areas_.end() ? next->handle : NoMoreHandles;
}

Result<Bytes> GpnvStore::Read(const GpnvAreaRecord& area) const {
  return ReadFlash(area.address, area.size);
}

EFI_STATUS GpnvStore::Write(const GpnvAreaRecord& area, ByteSpan data) const {
  if (flash_ == nullptr)
    return EFI_NOT_FOUND;
  const uint64_t block = AlignDown(area.address, WriteBlockSize);
  Bytes content = TRY(ReadFlash(block, WriteBlockSize));
  TRY(WriteBytesAt(content, area.address - block, data));
  return RewriteBlock(block, content);
}

EFI_STATUS GpnvStore::ClearAll() const {
  if (flash_ == nullptr)
    return EFI_NOT_FOUND;
  FlashDeviceContext part;
  TRY(flash_->GetFlashInfo(flash_, &part));
  if (part.blockSize == 0)
    return EFI_DEVICE_ERROR;
  for (const GpnvAreaRecord& area : areas_)
    TRY(Clear(area, part.blockSize * FlashBlockUnit));
  return EFI_SUCCESS;
}

// One block at a time, so that a failure costs no neighbour in another block its data.
EFI_STATUS GpnvStore::Clear(const GpnvAreaRecord& area, uint64_t blockSize) const {
  const uint64_t end = area.address + area.size;
  for (uint64_t address = area.address; address < end;) {
    const uint64_t block = AlignDown(address, blockSize);
    const uint64_t size = std::min(end, block + blockSize) - address;
    Bytes content = TRY(ReadFlash(block, blockSize));
    std::ranges::fill(std::span{content}.subspan(address - block, size), Erased);
    TRY(RewriteBlock(block, content));
    address += size;
  }
  return EFI_SUCCESS;
}

EFI_STATUS GpnvStore::RewriteBlock(uint64_t address, ByteSpan content) const {
  unsigned eraseFailures = 0;
  unsigned writeFailures = 0;
  while (eraseFailures < FailureLimit && writeFailures < FailureLimit) {
    size_t eraseSize = content.size();
    size_t writeSize = content.size();
    if (Failed(flash_->Erase(flash_, address, &eraseSize)))
      ++eraseFailures;
    else if (Failed(flash_->Write(flash_, address, &writeSize, content.data())))
      ++writeFailures;
    else
      return EFI_SUCCESS;
  }
  return EFI_DEVICE_ERROR;
}

}  // namespace qyx::smbios_pnp
