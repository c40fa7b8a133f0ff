// Has the platform check the signature of a capsule's body, which is a PE image.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx::retimer {

// `blocks` are the parts of `body` that the update will use. EFI_SECURITY_VIOLATION also when the
// signature is good but leaves one of them out. The image is never started.
EFI_STATUS VerifySignature(ByteSpan body, std::span<const ByteSpan> blocks);

// Turns the violation of an image that had no signature to test into EFI_INVALID_PARAMETER.
EFI_STATUS RefineSecurityViolation(EFI_STATUS status);

}  // namespace qyx::retimer
