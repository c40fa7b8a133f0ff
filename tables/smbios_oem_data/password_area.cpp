#include "tables/smbios_oem_data/password_area.h"

#include <algorithm>

#include "library/flash_map/flash_map.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/io.h"
#include "platform/runtime/bytes.h"

namespace qyx::smbios_oem {
namespace {

struct PasswordAreaTrailer {
  Signature signature;
  uint8_t key;
  uint16_t sum;  // Of the five bytes before it.

  bool operator==(const PasswordAreaTrailer&) const = default;
} PACKED;
static_assert(sizeof(PasswordAreaTrailer) == 7);

PasswordAreaTrailer TrailerFor(uint8_t key) {
  PasswordAreaTrailer trailer{"RSPE"_signature, key, 0};
  uint16_t sum = 0;
  for (uint8_t byte : BytesOf(trailer))
    sum += byte;
  trailer.sum = sum;
  return trailer;
}

using Regions = std::array<AddressRange, 2>;

// Both are erased as one range, so a gap between them would be somebody else's data.
Result<Regions> GetPasswordAreaRegions() {
  const AddressRange first = TRY(FdmGetRegion(PasswordAreaRegion1));
  const AddressRange second = TRY(FdmGetRegion(PasswordAreaRegion2));
  if (first.End() != second.base || first.size < sizeof(PasswordEntry) ||
      second.size < sizeof(PasswordEntry) + sizeof(PasswordAreaTrailer))
    return EFI_VOLUME_CORRUPTED;
  return Regions{first, second};
}

// EFI_UNSUPPORTED without a valid trailer.
Result<uint8_t> GetPasswordKeyByte(const Regions& regions) {
  const auto trailer =
      ReadMmioRecord<PasswordAreaTrailer>(regions[1].End() - sizeof(PasswordAreaTrailer));
  if (trailer != TrailerFor(trailer.key))
    return EFI_UNSUPPORTED;
  return trailer.key;
}

// Never 0, which would leave the entries as they are.
uint8_t GetRandomKeyByte() {
  constexpr int Attempts = 100;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    if (const auto key = static_cast<uint8_t>(ReadRandomNumber().ValueOr(0)))
      return key;
  }
  return static_cast<uint8_t>(1 + ReadTsc() % UINT8_MAX);
}

EFI_STATUS FlashEraseAndWrite(FlashAccessProtocol& flash, uint64_t address, ByteSpan data) {
  size_t size = data.size();
  TRY(flash.Erase(&flash, address, &size));
  size = data.size();
  return flash.Write(&flash, address, &size, data.data());
}

EFI_STATUS InitPasswordArea(FlashAccessProtocol& flash, const Regions& regions, uint8_t key) {
  Bytes area = TRY(Bytes::WithSize(regions[0].size + regions[1].size));
  std::ranges::fill(area, 0xFF);
  TRY(WriteAt(area, area.size() - sizeof(PasswordAreaTrailer), TrailerFor(key)));
  return FlashEraseAndWrite(flash, regions[0].base, area);
}

}  // namespace

EFI_STATUS ReadPasswordEntry(uint32_t which, PasswordEntry& entry) {
  const Regions regions = TRY(GetPasswordAreaRegions());
  const uint8_t key = TRY(GetPasswordKeyByte(regions));
  if (which >= regions.size())
    return EFI_UNSUPPORTED;
  ReadMmioBytes(regions[which].base, entry);
  for (uint8_t& byte : entry)
    byte ^= key;
  return EFI_SUCCESS;
}

bool IsPasswordEntryValid(const PasswordEntry& entry) {
  const size_t length = entry[0];
  return length >= 1 && length <= MaximumPasswordLength &&
         Sum8(ByteSpan{entry}.first(length + 2)) == 0;
}

EFI_STATUS EnsurePasswordArea(FlashAccessProtocol& flash) {
  const Regions regions = TRY(GetPasswordAreaRegions());
  if (Succeeded(GetPasswordKeyByte(regions)))
    return EFI_SUCCESS;
  return InitPasswordArea(flash, regions, GetRandomKeyByte());
}

}  // namespace qyx::smbios_oem
