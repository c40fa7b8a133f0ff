// Looks into a loaded PE image for a version resource.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx::pointer {

// The image is somebody else's: a malformed one has no version resource.
bool HasVersionResource(ByteSpan image);

}  // namespace qyx::pointer
