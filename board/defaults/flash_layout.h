// Where the regions of the board's flash lie. The addresses agree with the protected ranges that
// `FlashChipsetSmm` reports.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx::board::flash_layout {

inline constexpr AddressRange Window{0xFF400000, 12 * MiB};

// These four are adjacent, because the flash tools are told of them as one area.
inline constexpr AddressRange VariableStore{0xFF430000, 0x2E000};
inline constexpr AddressRange UpdateMarker{0xFF45E000, 0x2000};
inline constexpr AddressRange NvStorageExtra{0xFF460000, 0x30000};
inline constexpr AddressRange FactoryKeyCopy{0xFF490000, 0x10000};

inline constexpr AddressRange FactoryStores{0xFF4A0000, 0x30000};
inline constexpr AddressRange OemData{0xFF4D0000, 0x1000};
inline constexpr AddressRange PasswordArea1{0xFF4D1000, 0x800};
inline constexpr AddressRange PasswordArea2{0xFF4D1800, 0x800};
inline constexpr AddressRange FirmwareInfo{0xFF591000, 0x1000};
inline constexpr AddressRange RomMapType3{0xFF592000, 0x56E000};
inline constexpr AddressRange WriteWindow{0xFFB00000, 0x180000};
inline constexpr AddressRange RomMapType1{0xFFC80000, 0x80000};
inline constexpr AddressRange RomMapType12{0xFFD00000, 0x60000};
inline constexpr AddressRange RomMapType0{0xFFD60000, 0xC0000};

}  // namespace qyx::board::flash_layout
