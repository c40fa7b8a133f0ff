// The images that attributes refer to: "@Name" for the engine's own, "0x..." for those of a form.
#pragma once

#include <string_view>

#include "platform/runtime/result.h"
#include "platform/runtime/string.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::canvas {

// Names the engine's image package list, and its string package list too.
inline constexpr EFI_GUID EnginePackageListGuid = "7b3f16be-79cd-4a78-a27e-b329b1df500d"_guid;

inline constexpr EFI_IMAGE_ID CursorImageId = 55;

// Adds the engine's artwork to the HII database, the first time only.
Result<EFI_HII_HANDLE> RegisterImagePackage();

// An image of the engine's package with its alpha fixed. The bitmap is pool memory of the caller's.
Result<EFI_IMAGE_INPUT> LoadEngineImage(EFI_IMAGE_ID id);

// The engine's copy of an image from outside, with its alpha fixed. It lives as long as the engine,
// whatever becomes of the original; equal images share one.
Result<const EFI_IMAGE_INPUT*> HoldImage(const EFI_IMAGE_INPUT& image);

// The text by which "background-image" and its kin refer to an image from outside: "0x%p" of its
// held copy. Do not print such a text yourself.
Result<String> ImageReference(const EFI_IMAGE_INPUT& image);

// Null for an unknown name, and for any address that HoldImage did not hand out: text from a form
// can never make the engine read memory. The image lives as long as the engine.
const EFI_IMAGE_INPUT* GetImageByName(std::u16string_view reference);

}  // namespace qyx::canvas
