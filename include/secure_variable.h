// The variable write through a software SMI, which the platform's variable service answers.
//
// The caller fills the shared buffer with a `SecureVariableCommBuffer` and a request, loads RSI
// with the buffer, RBX with the request's length and AH with the function, and raises the SMI.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

inline constexpr uint8_t SecureVariableSwSmi = 0xEC;
inline constexpr uint8_t SecureVariableSmiFunction = 0x21;

// The platform has this path when the variable lock protocol and the GUID of the SMM variable
// protocol are both in the boot-services database.
inline constexpr EFI_GUID VariableLockProtocolGuid = "cd3d0a05-9e24-437c-a891-1ee053db7638"_guid;

// Followed by the variable's name with its terminator, and then by the data.
struct SecureVariableRequest {
  static constexpr uint32_t SetVariable = 6;
  static constexpr uint16_t CurrentRevision = 1;

  uint32_t function;
  uint16_t revision;
  uint32_t attributes;
  uint32_t dataSize;
  EFI_GUID vendorGuid;
} PACKED;
static_assert(sizeof(SecureVariableRequest) == 30);

// Followed by the request.
struct SecureVariableCommBuffer {
  static constexpr Signature ExpectedSignature = "SSVS"_signature;

  Signature signature;
  uint32_t payloadLength;
  EFI_STATUS status;  // Preset to EFI_UNSUPPORTED by the sender; overwritten by the handler.
} PACKED;
static_assert(sizeof(SecureVariableCommBuffer) == 16);

struct SecureVariableBufferProtocol {
  static constexpr EFI_GUID Guid = "173f9091-44b6-43be-9d65-98947bd9b9d7"_guid;

  EFI_STATUS(EFIAPI* GetBuffer)(void** buffer, size_t* size);
};

}  // namespace qyx
