// Texts in pointer PCDs. A missing token is an empty text, and none needs a terminator.
#pragma once

#include "platform/runtime/pcd.h"

namespace qyx::smbios_oem {

AsciiView GetPcdText(const Pcd<ByteSpan>& pcd);

// A UCS-2 token, as ASCII.
Result<AsciiString> GetWidePcdText(const Pcd<ByteSpan>& pcd);

// Stores the text and a terminator, filled up to `size` with zeros. An empty text leaves the token
// at its default.
void SetPcdText(const Pcd<ByteSpan>& pcd, AsciiView text, size_t size = 0);

}  // namespace qyx::smbios_oem
