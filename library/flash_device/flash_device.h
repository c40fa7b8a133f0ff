// FlashDeviceLibrary: identifies the flash part, and erases and programs it whatever its interface.
#pragma once

#include <variant>

#include "include/flash_device.h"
#include "platform/runtime/bytes.h"

namespace qyx {

struct FlashDeviceSettings {
  // Lets the generic SFDP part take its turn among the known ones, instead of coming last.
  bool genericFirst = false;
};

// Detects the part. Finding none is no failure: the operations then answer EFI_UNSUPPORTED.
EFI_STATUS FlashDeviceLibConstructor(const FlashDeviceSettings& settings = {});

// Null without a current part.
const FlashDeviceContext* FlashDeviceGetCurrent();
// In bytes; 0 without a current part.
size_t FlashDeviceGetBlockSize();

// Addresses are those of the memory-mapped flash. LPC parts erase multiples of 4 KB, FWH parts
// multiples of 64 KB, both at such a boundary only.
EFI_STATUS FlashDeviceErase(uint64_t address, size_t length);

// `written` tells how far it got. `extra` is where an FWH part gets its closing commands, and for
// an SPI part the start of the range whose caches are flushed.
EFI_STATUS FlashDeviceProgram(uint64_t address, ByteSpan source, size_t& written, uint64_t extra);
EFI_STATUS FlashDeviceProgram(uint64_t address, ByteSpan source);

// The steps of detection. They read PCDs, so in SMM they belong in the entry point.

// A part as its PCDs describe it.
struct FlashDeviceDescriptor {
  FlashPartRecord part;
  std::variant<ParallelCommandBlock, SpiCommandBlock> commandBlock;
  FlashPartName firstName;
  FlashPartName secondName;
};

// Makes the first part that answers, or else the generic one, current, and remembers its id for
// the images that are loaded later.
Result<FlashDeviceDescriptor> FlashDeviceDetect();

// Reads the description and selects it. EFI_NOT_FOUND when one of its PCDs is missing or short.
Result<FlashDeviceDescriptor> FlashDeviceLoadDescriptor(uint32_t deviceId);

// Makes the part current without asking whether it is there.
EFI_STATUS FlashDeviceSelect(const FlashDeviceDescriptor& descriptor);

// Makes a part that is described elsewhere current, with copies of the context and of its command
// block, so that neither needs to outlive the call. EFI_INVALID_PARAMETER for a null context, or
// for a part of interface 0 to 3 without a command block. Of other interfaces the library knows no
// block, so their operations answer EFI_UNSUPPORTED.
EFI_STATUS FlashDeviceSetCurrent(const FlashDeviceContext* context);

// EFI_UNSUPPORTED unless the current part answers with its id. The generic part gets its geometry.
EFI_STATUS FlashDeviceRecognize();

}  // namespace qyx
