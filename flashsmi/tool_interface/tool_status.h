// The results of handlers, and what the tool gets to see of them.
//
// Inside this driver a handler returns an EFI_STATUS, so that TRY works: EFI_SUCCESS goes on with
// the chain, `ChainDone` ends it well, and `Refusal` ends it with a `ToolStatus` of its own choice.
#pragma once

#include <utility>

#include "include/tool_smi.h"

namespace qyx::tool_interface {

inline constexpr EFI_STATUS ChainDone{ToolChainDone};

constexpr EFI_STATUS Refusal(ToolStatus status) {
  return EFI_STATUS{EFI_ERROR_BIT | std::to_underlying(status)};
}

constexpr bool IsRefusal(EFI_STATUS status) {
  return (std::to_underlying(status) & ToolStatusBit) != 0;
}

// As `ToolSmiProtocol` defines it.
constexpr size_t HandlerResultOf(EFI_STATUS status) {
  return IsRefusal(status) ? static_cast<uint16_t>(status) : std::to_underlying(status);
}

// For the commands that would otherwise report a lack of memory as an error of the flash.
constexpr EFI_STATUS NameLackOfMemory(EFI_STATUS status) {
  return status == EFI_OUT_OF_RESOURCES ? Refusal(ToolStatus::OutOfResources) : status;
}

// Any result but 0 is a failure, even without the error bit.
ToolStatus MapToolStatus(ToolCommand command, EFI_STATUS result);

}  // namespace qyx::tool_interface
