// What the firmware draws while it boots: logos and texts, and where they go.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

struct LogoEntry;
struct LogoPosition;
struct PostStringEntry;

// See include/image_decoders.h.
enum class ImageFormat : uint32_t { Bmp = 0, Jpeg = 1, Gif = 3, Format4 = 4, Tga = 5 };

enum class LogoAttribute : uint32_t { Center = 8, CustomPosition = 9 };

struct BadgingProtocol {
  static constexpr EFI_GUID Guid = "4b11ff5b-590c-4bfe-96a5-04bc5cca5c11"_guid;

  // The type of the logos that fill the screen.
  static constexpr uint32_t FullScreenLogo = 0;

  // The next logo of `*type` from `*instance` on, which moves past it; EFI_NOT_FOUND after the
  // last. The caller frees the image.
  EFI_STATUS(EFIAPI* GetImage)(BadgingProtocol* self, uint32_t* instance, uint32_t* type,
                               ImageFormat* format, uint8_t** image, size_t* imageSize,
                               LogoAttribute* attribute, size_t* x, size_t* y);
  // Where a logo of the type goes on a screen of this size. For FullScreenLogo, only whether the
  // size is a known one.
  BOOLEAN(EFIAPI* GetPosition)(BadgingProtocol* self, uint32_t type, uint32_t width,
                               uint32_t height, uint64_t* x, uint64_t* y);
  BOOLEAN(EFIAPI* GetString)(BadgingProtocol* self, size_t index, BOOLEAN afterSelection,
                             uint8_t selection, char16_t** text, size_t* x, size_t* y,
                             uint32_t* foreground, uint32_t* background);
  // EFI_UNSUPPORTED when there are none.
  EFI_STATUS(EFIAPI* GetStringCount)(BadgingProtocol* self, size_t* count);

  LogoEntry* logos;
  uint64_t logoCount;
  const LogoPosition* positions;
  uint64_t positionCount;
  const PostStringEntry* firstScreenStrings;
  const PostStringEntry* afterSelectionStrings;
  uint64_t stringCount;
};
static_assert(sizeof(BadgingProtocol) == 0x58);

}  // namespace qyx
