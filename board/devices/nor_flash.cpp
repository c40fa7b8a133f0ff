#include "board/devices/nor_flash.h"

#include <algorithm>
#include <cstring>

namespace qyx::board {
namespace {

constexpr uint8_t ErasedByte = 0xFF;

bool InPart(uint32_t offset, size_t length) {
  return offset <= NorFlash::Size && length <= NorFlash::Size - offset;
}

}  // namespace

uint8_t NorFlash::Read(uint32_t offset) const {
  return offset < Size && programmed_[offset / SectorSize] ? cells_[offset] : ErasedByte;
}

bool NorFlash::Read(uint32_t offset, std::span<uint8_t> bytes) const {
  if (!InPart(offset, bytes.size()))
    return false;
  // By sectors, so that on the board a read costs what a copy from real flash would.
  while (!bytes.empty()) {
    const size_t size = std::min<size_t>(bytes.size(), SectorSize - offset % SectorSize);
    if (programmed_[offset / SectorSize])
      memcpy(bytes.data(), &cells_[offset], size);
    else
      memset(bytes.data(), ErasedByte, size);
    offset += size;
    bytes = bytes.subspan(size);
  }
  return true;
}

bool NorFlash::Program(uint32_t offset, std::span<const uint8_t> bytes) {
  ++programCount;
  if (!Accepts(offset, bytes.size(), faults.failingPrograms))
    return false;
  for (const uint8_t byte : bytes)
    Cell(offset++) &= byte;
  return true;
}

bool NorFlash::Erase(uint32_t offset, uint32_t length) {
  ++eraseCount;
  if (offset % SectorSize != 0 || length % SectorSize != 0)
    return false;
  if (!Accepts(offset, length, faults.failingErases))
    return false;
  std::fill_n(programmed_.begin() + offset / SectorSize, length / SectorSize, false);
  return true;
}

void NorFlash::Load(uint32_t offset, std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes)
    Cell(offset++) = byte;
}

bool NorFlash::Accepts(uint32_t offset, size_t length, uint32_t& failuresLeft) const {
  if (!InPart(offset, length))
    return false;
  if (failuresLeft != 0) {
    if (failuresLeft != Faults::Always)
      --failuresLeft;
    return false;
  }
  return faults.wornOffset < offset || faults.wornOffset - offset >= length;
}

uint8_t& NorFlash::Cell(uint32_t offset) {
  const uint32_t sector = offset / SectorSize;
  if (!programmed_[sector]) {
    std::fill_n(cells_.begin() + size_t{sector} * SectorSize, SectorSize, ErasedByte);
    programmed_[sector] = true;
  }
  return cells_[offset];
}

}  // namespace qyx::board
