#include "library/spi_flash/sfdp.h"

#include <algorithm>

#include "platform/runtime/bytes.h"

namespace qyx {
namespace {

// The SFDP header and the first parameter header, which is that of the basic table.
struct SfdpHeaders {
  Signature signature;
  uint8_t revisionsAndId[7];
  uint8_t tableLength;   // In DWORDs.
  uint8_t tableAddress;  // Its low byte.
  uint8_t rest[3];
};
static_assert(sizeof(SfdpHeaders) == 16);

using BasicTable = std::array<uint32_t, 9>;

// In the first DWORD.
constexpr BitField EraseSizes{0, 2};
constexpr uint32_t Erases4KiB = 0b01;
constexpr uint32_t WritesPages = Bit(2);
constexpr uint32_t VolatileBlockProtection = Bit(3);
constexpr BitField EraseOpcode{8, 8};
constexpr uint32_t NoOpcode = 0xFF;

EFI_STATUS Read(PchSpiProtocol& spi, uint32_t address, MutableByteSpan bytes) {
  return spi.FlashReadSfdp(&spi, 0, address, static_cast<uint32_t>(bytes.size()), bytes.data());
}

Result<BasicTable> ReadBasicTable(PchSpiProtocol& spi) {
  SfdpHeaders headers{};
  TRY(Read(spi, 0, MutableBytesOf(headers)));
  if (headers.signature != "SFDP"_signature || headers.tableLength <= 1)
    return EFI_UNSUPPORTED;
  BasicTable table{};
  const size_t length = std::min<size_t>(headers.tableLength, table.size());
  TRY(Read(spi, headers.tableAddress, MutableBytesOf(table).first(length * sizeof(uint32_t))));
  return table;
}

// The density is the number of bits less one, or with bit 31 its logarithm.
Result<uint32_t> SizeInBytes(uint32_t density) {
  if ((density & Bit(31)) == 0)
    return (density + 1) / 8;
  const uint32_t exponent = (density & ~Bit(31)) - 3;
  if (exponent > 31)
    return EFI_UNSUPPORTED;
  return uint32_t{1} << exponent;
}

}  // namespace

EFI_STATUS ReadSfdpParameters(PchSpiProtocol& spi, SpiPartConfig& config) {
  const BasicTable table = TRY(ReadBasicTable(spi));
  const uint32_t features = table[0];
  if (EraseSizes.Get(features) != Erases4KiB || EraseOpcode.Get(features) == NoOpcode)
    return EFI_UNSUPPORTED;
  config.size = TRY(SizeInBytes(table[1]));
  config.blockSize = 4 * KiB;
  config.commands[SpiPartConfig::EraseCommandIndex] =
      static_cast<uint8_t>(EraseOpcode.Get(features));

  config.flags &= ~(SpiPartConfig::EraseSizeSupportMask | SpiPartConfig::LargeWriteGranularity |
                    SpiPartConfig::NonVolatileBlockProtection);
  if ((features & WritesPages) != 0)
    config.flags |= SpiPartConfig::LargeWriteGranularity;
  if ((features & VolatileBlockProtection) == 0)
    config.flags |= SpiPartConfig::NonVolatileBlockProtection;
  return EFI_SUCCESS;
}

}  // namespace qyx
