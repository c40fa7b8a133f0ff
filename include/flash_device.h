// How a flash part and the regions of its descriptor are described.
#pragma once

#include <array>

#include "platform/uefi/base.h"

namespace qyx {

enum class FlashInterface : uint32_t {
  Lpc = 0,       // Parallel, with the JEDEC command set.
  Fwh = 1,       // Firmware hub, with the Intel command set.
  Reserved = 2,  // Described like the parallel parts, but has no operations.
  Spi = 3,
};

// The device id of an SPI part that describes itself through SFDP (JESD216).
inline constexpr uint32_t GenericSpiDeviceId = 0x12345678;

// Block sizes are given in units of this many bytes.
inline constexpr uint32_t FlashBlockUnit = 256;

// Size codes run from 1 (128 KB), doubling, to 10 (64 MB).
inline constexpr uint8_t FlashSizeNotCoded = 0xFF;

using FlashPartName = std::array<char, 32>;  // Padded with zeros; a full name has no terminator.

// The value of a part's token in `FlashDeviceTokenSpace`.
struct FlashPartRecord {
  FlashInterface interfaceType;
  uint32_t deviceId;
  uint32_t extendedId;
  uint16_t blockSize;  // In `FlashBlockUnit`s.
  uint16_t blockCount;
};
static_assert(sizeof(FlashPartRecord) == 16);

// The value of an LPC or FWH part's token in `FlashDeviceCommandTokenSpace`.
struct ParallelCommandBlock {
  uint64_t idAddress;  // The base of the part.
  uint64_t commandAddress1;
  uint64_t commandAddress2;
};
static_assert(sizeof(ParallelCommandBlock) == 24);

// The value of an SPI part's token in `FlashDeviceCommandTokenSpace`.
struct SpiCommandBlock {
  std::array<uint8_t, 12> commands;
  uint32_t reserved1;
  // Each of these seven bytes gives one field of `SpiPartConfig::flags`.
  std::array<uint8_t, 2> eraseSizeSupport;
  uint8_t flagBit2;
  uint8_t largeWriteGranularity;
  uint8_t jedecIdLength;
  uint8_t flagBits7To9;
  uint8_t nonVolatileBlockProtection;
  uint8_t reserved2;
  std::array<uint8_t, 4> opcodes;
  uint32_t reserved3;
  uint32_t blockSize;
  uint32_t partData;
};
static_assert(sizeof(SpiCommandBlock) == 40);

// The parameters of the current SPI part.
struct SpiPartConfig {
  static constexpr size_t EraseCommandIndex = 1;  // The opcode that erases 4 KB.

  static constexpr uint32_t EraseSizeSupportMask = 0b11;
  static constexpr uint32_t LargeWriteGranularity = 1 << 3;  // 64 bytes or more.
  static constexpr uint32_t JedecIdLengthShift = 4;
  static constexpr uint32_t NonVolatileBlockProtection = 1 << 10;

  std::array<uint8_t, 12> commands;
  uint32_t flags;
  std::array<uint8_t, 4> opcodes;
  uint32_t size;       // In bytes.
  uint32_t blockSize;  // In bytes.
  uint32_t partData;

  constexpr uint32_t JedecIdLength() const { return flags >> JedecIdLengthShift & 0b111; }
};
static_assert(sizeof(SpiPartConfig) == 32);

// The description of the current flash part.
struct FlashDeviceContext {
  static constexpr uint16_t EndOfBlockMap = 0xFFFF;

  FlashInterface interfaceType;
  uint32_t deviceId;
  uint32_t extendedId;
  uint8_t sizeCode;
  FlashPartName firstName;
  FlashPartName secondName;
  uint16_t blockSize;  // In `FlashBlockUnit`s.
  uint16_t blockCount;
  uint16_t endOfBlockMap;
  uint8_t reserved[5];
  void* commandBlock;  // A `ParallelCommandBlock` or an `SpiPartConfig`, by the interface type.
} PACKED;
static_assert(sizeof(FlashDeviceContext) == 96);
static_assert(offsetof(FlashDeviceContext, blockSize) == 77);

// A region that the flash descriptor defines.
struct SpiRegionEntry {
  static constexpr uint8_t EndOfTable = 0xFF;

  uint8_t region;
  uint32_t base;  // An offset into the flash.
  uint32_t size;
  uint8_t accessible;  // 1 when the BIOS may both read and write the region.
} PACKED;
static_assert(sizeof(SpiRegionEntry) == 10);

// At most 17 regions, then a row whose region number is `SpiRegionEntry::EndOfTable`.
using SpiRegionTable = std::array<SpiRegionEntry, 18>;
static_assert(sizeof(SpiRegionTable) == 180);

}  // namespace qyx
