// The two stages of the board's start. The packer makes every stand-in and test driver wait for the
// first and every shipped driver for the second; see tools/board/firmware.py.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::board {

// The devices are on, and the PCDs, variables and flash hold their defaults.
inline constexpr EFI_GUID BoardServicesProtocol = "6f1d3c52-8b47-4e0a-a9d6-52c7e1b40f83"_guid;

// Every stand-in that waits for nothing else has started.
inline constexpr EFI_GUID BoardReadyProtocol = "c84a7e19-30d5-4b6c-8f21-d9e05a6b73c4"_guid;

// A file of the main volume whose raw section gives the address and the size (two UINT64) of the
// volume that the packer left uncompressed, which the host does not know of by itself.
inline constexpr EFI_GUID PlainVolumeFile = "a3f28c61-5d0e-4b97-8e14-c27b9d6f0a35"_guid;

}  // namespace qyx::board
