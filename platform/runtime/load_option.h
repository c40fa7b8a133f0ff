// Boot#### variables and the load options in them (UEFI 2.8).
#pragma once

#include "platform/runtime/device_path.h"
#include "platform/runtime/variable.h"

namespace qyx {

inline constexpr VariableId BootCurrentVariable{u"BootCurrent", EFI_GLOBAL_VARIABLE};
inline constexpr VariableId BootNextVariable{u"BootNext", EFI_GLOBAL_VARIABLE};
inline constexpr VariableId BootOrderVariable{u"BootOrder", EFI_GLOBAL_VARIABLE};

// `path` and `optionalData` lie in the bytes that were parsed.
struct LoadOption {
  // EFI_INVALID_PARAMETER if the description or the path is cut short or malformed.
  static Result<LoadOption> Parse(ByteSpan bytes);

  uint32_t attributes = 0;
  String description;
  DevicePathView path;  // The first of the list.
  ByteSpan optionalData;
};

// The content of the variable Boot<number>.
Result<Bytes> ReadBootVariable(uint16_t number);

}  // namespace qyx
