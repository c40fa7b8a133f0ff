#include "library/flash_device/parallel_flash.h"

#include "include/parallel_flash_commands.h"
#include "library/chipset/timer.h"
#include "platform/hardware/io.h"
#include "platform/runtime/guard.h"

namespace qyx {
namespace {

using namespace intel_flash;

constexpr size_t BlockSize = 64 * KiB;
// After an erase the read-array command goes to this offset in the block's megabyte.
constexpr uint64_t ReadArrayOffset = 0xC0000;

constexpr uint8_t Errors = EraseError | ProgramError | LowSupply | BlockLocked;
constexpr uint64_t PollIntervalMicroseconds = 2;
constexpr uint64_t TimeoutMicroseconds = 10'000'000;

EFI_STATUS AwaitResult(Mmio8 cell) {
  cell.Write(ReadStatus);
  for (uint64_t waited = 0; waited < TimeoutMicroseconds; waited += PollIntervalMicroseconds) {
    const uint8_t status = cell.Read();
    if ((status & Ready) != 0)
      return (status & Errors) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
    PmTimerStall(PollIntervalMicroseconds);
  }
  return EFI_DEVICE_ERROR;
}

EFI_STATUS FwhFlashEraseBlock(uint64_t address) {
  const Mmio8 block{address};
  block.Write(PrepareErase);
  block.Write(ConfirmErase);
  const EFI_STATUS status = AwaitResult(block);
  block.Write(ClearStatus);
  Mmio8{AlignDown(address, MiB) + ReadArrayOffset}.Write(ReadArray);
  return status;
}

}  // namespace

uint16_t FwhFlashReadId(const ParallelCommandBlock& part) {
  Mmio8{part.idAddress}.Write(ReadId);
  const uint16_t id = Mmio16{part.idAddress}.Read();
  Mmio8{part.idAddress}.Write(ReadArray);
  return id;
}

EFI_STATUS FwhFlashEraseRange(uint64_t address, size_t length) {
  // The part ignores the low address bits, and would erase what lies before an unaligned range.
  if (length % BlockSize != 0 || address % BlockSize != 0)
    return EFI_INVALID_PARAMETER;
  for (size_t done = 0; done < length; done += BlockSize)
    TRY(FwhFlashEraseBlock(address + done));
  return EFI_SUCCESS;
}

EFI_STATUS FwhFlashProgram(uint64_t address, ByteSpan source, size_t& written,
                           uint64_t statusAddress) {
  const ScopeExit returnToArray{[statusAddress] {
    Mmio8{statusAddress}.Write(ClearStatus);
    Mmio8{statusAddress}.Write(ReadArray);
  }};
  for (written = 0; written < source.size(); ++written) {
    const Mmio8 cell{address + written};
    cell.Write(ProgramByte);
    cell.Write(source[written]);
    TRY(AwaitResult(cell));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx
