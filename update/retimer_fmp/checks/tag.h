// The blocks in the body of a device's capsule are found by the texts that they start with.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx::retimer {

inline bool StartsWithTag(ByteSpan bytes, AsciiView tag) {
  return bytes.size() >= tag.size() && Equal(bytes.first(tag.size()), ContentOf(tag));
}

}  // namespace qyx::retimer
