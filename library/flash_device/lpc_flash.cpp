#include "library/flash_device/parallel_flash.h"

#include "include/parallel_flash_commands.h"
#include "library/chipset/timer.h"
#include "platform/hardware/io.h"

namespace qyx {
namespace {

using namespace jedec_flash;

constexpr size_t SectorSize = 4 * KiB;
constexpr size_t BlockSize = 64 * KiB;

constexpr uint32_t PollAttempts = 50'000;
constexpr uint64_t PollIntervalMicroseconds = 2;

void Send(const ParallelCommandBlock& part, Command command, uint64_t address) {
  Mmio8{part.commandAddress1}.Write(Unlock1);
  Mmio8{part.commandAddress2}.Write(Unlock2);
  Mmio8{address}.Write(command);
}

void Send(const ParallelCommandBlock& part, Command command) {
  Send(part, command, part.commandAddress1);
}

// Polls until `isDone` accepts two consecutive reads.
EFI_STATUS Poll(uint64_t address, auto isDone) {
  const Mmio8 cell{address};
  uint8_t previous = cell.Read();
  for (uint32_t attempt = 0; attempt < PollAttempts; ++attempt) {
    PmTimerStall(PollIntervalMicroseconds);
    const uint8_t current = cell.Read();
    if (isDone(previous, current))
      return EFI_SUCCESS;
    previous = current;
  }
  return EFI_DEVICE_ERROR;
}

// The first `Word` of the unit must read as erased.
template <typename Word>
EFI_STATUS Erase(const ParallelCommandBlock& part, Command command, uint64_t address) {
  Send(part, PrepareErase);
  Send(part, command, address);
  const EFI_STATUS status = Poll(address, [address](uint8_t previous, uint8_t current) {
    return ((previous ^ current) & ToggleBit) == 0 && Mmio<Word>{address}.Read() == Word(~Word{0});
  });
  PmTimerStall(PollIntervalMicroseconds);
  return status;
}

EFI_STATUS LpcFlashEraseBlock(const ParallelCommandBlock& part, uint64_t address) {
  return Erase<uint64_t>(part, EraseBlock, address);
}

EFI_STATUS LpcFlashEraseSector(const ParallelCommandBlock& part, uint64_t address) {
  return Erase<uint32_t>(part, EraseSector, address);
}

EFI_STATUS Program(const ParallelCommandBlock& part, uint64_t address, uint8_t value) {
  const Mmio8 cell{address};
  if (cell.Read() == value)
    return EFI_SUCCESS;
  Send(part, ProgramByte);
  cell.Write(value);
  PmTimerStall(PollIntervalMicroseconds);
  TRY(Poll(address, [](uint8_t previous, uint8_t current) { return previous == current; }));
  return cell.Read() == value ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

}  // namespace

uint16_t LpcFlashReadId(const ParallelCommandBlock& part) {
  Send(part, ReadId);
  const uint16_t id = Mmio16{part.idAddress}.Read();
  Mmio8{part.commandAddress1}.Write(ReadArray);
  return id;
}

EFI_STATUS LpcFlashEraseRange(const ParallelCommandBlock& part, uint64_t address, size_t length) {
  // The part ignores the low address bits, and would erase what lies before an unaligned range.
  if (length == 0 || length % SectorSize != 0 || address % SectorSize != 0)
    return EFI_INVALID_PARAMETER;
  // Blocks only where they start and end inside the range, for the same reason.
  const bool wholeBlocks = length % BlockSize == 0 && address % BlockSize == 0;
  const auto erase = wholeBlocks ? LpcFlashEraseBlock : LpcFlashEraseSector;
  // A unit that does not erase ends the range with its error, so that no caller goes on to program
  // over old data as if the range were blank.
  for (size_t done = 0; done < length; done += wholeBlocks ? BlockSize : SectorSize)
    TRY(erase(part, address + done));
  return EFI_SUCCESS;
}

EFI_STATUS LpcFlashProgram(const ParallelCommandBlock& part, uint64_t address, ByteSpan source,
                           size_t& written) {
  for (written = 0; written < source.size(); ++written)
    TRY(Program(part, address + written, source[written]));
  return EFI_SUCCESS;
}

}  // namespace qyx
