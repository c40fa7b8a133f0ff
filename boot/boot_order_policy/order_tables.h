// Which kind of boot option goes before which, which disks are built in, and the kinds' labels.
#pragma once

#include <array>
#include <span>

#include "include/boot_order_policy.h"
#include "platform/runtime/string.h"

namespace qyx::boot_order {

// Earlier codes boot first.
using OrderTable = std::span<const BootTypeCode>;

struct OrderTables {
  OrderTable uefi;
  OrderTable legacy;
};

OrderTables BuiltInOrderTables();

constexpr bool IsUefiCode(BootTypeCode code) {
  constexpr uint16_t FirstUefiCode = 0xE000;
  return std::to_underlying(code) >= FirstUefiCode && code != BootTypeCode::None;
}

enum class FirstGroup : uint8_t { Uefi, Legacy };
enum class Position : int8_t { Before = 1, Same = 0, After = -1 };

// Where `code` stands, seen from `other`. Codes that the table lacks share the last place.
Position ComparePosition(OrderTable table, FirstGroup first, BootTypeCode code, BootTypeCode other);

// A SATA port whose disk is part of the laptop.
struct InternalDisk {
  static constexpr uint8_t PortCount = 6;  // A row with a higher port matches no disk.

  BootTypeCode key;  // `LegacyInternalDisk` or `LegacySecondDisk`; `None` ends the table.
  uint8_t bus;
  uint8_t device;
  uint8_t function;
  uint8_t port;
};

using InternalDisks = std::span<const InternalDisk>;

inline constexpr size_t MaxInternalDisks = 16;
inline constexpr std::array BuiltInInternalDisks = {
    InternalDisk{BootTypeCode::LegacyInternalDisk, 0x00, 0xFF, 0xFF, 0xFF},
    InternalDisk{BootTypeCode::LegacySecondDisk, 0x00, 0xFF, 0xFF, 0xFF},
};

// What the description of a legacy option starts with. EFI_UNSUPPORTED for a kind without a label.
Result<StringView> LabelOf(BootTypeCode code);

}  // namespace qyx::boot_order
