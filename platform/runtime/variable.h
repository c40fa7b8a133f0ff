// UEFI variables, through the SMM variable protocol in SMM (EFI_UNSUPPORTED until it is installed)
// and through the runtime services otherwise.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/runtime_services.h"
#include "platform/uefi/smm.h"

namespace qyx {

// The usual sets of attributes.
inline constexpr uint32_t VolatileRuntimeAccess =
    EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
inline constexpr uint32_t NonVolatileBootAccess =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
inline constexpr uint32_t NonVolatileRuntimeAccess =
    NonVolatileBootAccess | EFI_VARIABLE_RUNTIME_ACCESS;

struct VariableId {
  const char16_t* name;
  EFI_GUID vendor;
};

// The four services of the image's phase.
Result<EFI_SMM_VARIABLE_PROTOCOL> VariableServices();

// A variable of any size.
Result<Bytes> ReadVariable(const VariableId& id, uint32_t* attributes = nullptr);

// Gives the size read. A variable longer than the buffer is EFI_BUFFER_TOO_SMALL.
Result<size_t> ReadVariableInto(const VariableId& id, MutableByteSpan buffer,
                                uint32_t* attributes = nullptr);

// A variable of exactly this size. A shorter one is EFI_BAD_BUFFER_SIZE.
template <PlainData T>
Result<T> ReadVariableAs(const VariableId& id) {
  T value;
  if (TRY(ReadVariableInto(id, MutableBytesOf(value))) != sizeof value)
    return EFI_BAD_BUFFER_SIZE;
  return value;
}

bool VariableExists(const VariableId& id);
EFI_STATUS WriteVariable(const VariableId& id, uint32_t attributes, ByteSpan data);
EFI_STATUS DeleteVariable(const VariableId& id);

}  // namespace qyx
