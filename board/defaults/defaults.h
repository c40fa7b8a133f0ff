// What a new laptop holds before any of our drivers runs: PCDs, variables and flash content. The
// board and the host tests get the same. Each topic is one call of `qyx_board_defaults`.
#pragma once

#include <bit>

#include "board/devices/devices.h"
#include "include/variables.h"
#include "platform/runtime/callback.h"
#include "platform/runtime/pcd.h"
#include "platform/runtime/variable.h"

namespace qyx::board {

class Defaults {
 public:
  // The flash is filled once, in the factory; it keeps what is written to it later.
  enum class Age : uint8_t { New, Used };
  using DefinePcd = Callback<EFI_STATUS(const PcdToken& token, EFI_PCD_TYPE type, ByteSpan value)>;

  Defaults(Devices& devices, Age age, DefinePcd definePcd)
      : devices_(devices), age_(age), definePcd_(definePcd) {}

  // Creates the token. That includes one which drivers only set.
  template <std::unsigned_integral T>
  EFI_STATUS Pcd(const qyx::Pcd<T>& token, std::type_identity_t<T> value) {
    constexpr auto Width = static_cast<EFI_PCD_TYPE>(std::countr_zero(sizeof(T)));
    return definePcd_(token, std::same_as<T, bool> ? EFI_PCD_TYPE_BOOL : Width, BytesOf(value));
  }
  EFI_STATUS Pcd(const qyx::Pcd<ByteSpan>& token, ByteSpan value) {
    return definePcd_(token, EFI_PCD_TYPE_PTR, value);
  }

  // Unless the variable exists.
  EFI_STATUS Variable(const VariableId& variable, ByteSpan value,
                      uint32_t attributes = NonVolatileRuntimeAccess);

  // At the start of one of the regions of flash_layout.h, on a new board only.
  EFI_STATUS Flash(AddressRange region, ByteSpan content);

 private:
  Devices& devices_;
  Age age_;
  DefinePcd definePcd_;
};

EFI_STATUS AddAllDefaults(Defaults& defaults);

}  // namespace qyx::board
