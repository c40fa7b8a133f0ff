#include "board/devices/flash.h"

#include "platform/runtime/bytes.h"

namespace qyx::board {

bool Flash::Access(BusAccess& access) {
  if (access.space != BusSpace::Memory || !Window.Contains({access.address, access.width}))
    return spi.Access(access);
  if (!access.IsWrite())
    return CopyFromMemory(access.address, MutableBytesOf(access.value).first(access.width));

  const auto value = static_cast<uint8_t>(access.value);
  if (kind == Kind::Lpc)
    lpc.Write(cells, OffsetOf(access.address), value);
  else if (kind == Kind::Fwh)
    fwh.Write(cells, OffsetOf(access.address), value);
  return true;
}

bool Flash::CopyFromMemory(uint64_t address, std::span<uint8_t> destination) {
  if (!Window.Contains({address, destination.size()}))
    return false;
  uint32_t offset = OffsetOf(address);
  if (kind == Kind::Spi)
    return cells.Read(offset, destination);
  for (uint8_t& byte : destination)
    byte = kind == Kind::Lpc ? lpc.Read(cells, offset++) : fwh.Read(cells, offset++);
  return true;
}

}  // namespace qyx::board
