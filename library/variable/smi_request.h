// The sender's side of the variable write through a software SMI.
#pragma once

#include "include/secure_variable.h"
#include "include/variables.h"
#include "platform/runtime/bytes.h"

namespace qyx {

// A `SecureVariableRequest` with its name and data.
Result<Bytes> VarLibBuildSmiRequest(const VariableId& variable, uint32_t attributes, ByteSpan data);

// The data behind the name. EFI_INVALID_PARAMETER when name or data run out of the request.
Result<ByteSpan> VarLibRequestData(ByteSpan request);

// Gives the handler's status, EFI_UNSUPPORTED when there is no handler, and EFI_OUT_OF_RESOURCES
// when the shared buffer is missing or too small.
EFI_STATUS VarLibSendSmiRequest(ByteSpan request, uint16_t port);

}  // namespace qyx
