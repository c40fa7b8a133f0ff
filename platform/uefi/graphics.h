// UEFI 2.8 graphics output, and the EDID of the display behind it.
#pragma once

#include "platform/uefi/base.h"

// Describes the firmware's display driver as a binary interface: mode records, pixel and operation
// types, and protocols looked up by GUID. A caller follows Mode and then Info to learn the current
// resolution and pixel layout, looks at other modes with QueryMode and switches with SetMode. It
// then draws with Blt or writes to the frame buffer itself. Firmware shares these records, so
// field order and widths must not change.
struct EFI_PIXEL_BITMASK {
  uint32_t RedMask;
  uint32_t GreenMask;
  uint32_t BlueMask;
  uint32_t ReservedMask;
};

enum EFI_GRAPHICS_PIXEL_FORMAT : uint32_t {
  PixelRedGreenBlueReserved8BitPerColor,
  PixelBlueGreenRedReserved8BitPerColor,
  PixelBitMask,
  // Modes of this format have no linear frame buffer to write to, so drawing has to go through
  // Blt.
  PixelBltOnly,
  PixelFormatMax
};

struct EFI_GRAPHICS_OUTPUT_MODE_INFORMATION {
  uint32_t Version;
  uint32_t HorizontalResolution;
  uint32_t VerticalResolution;
  EFI_GRAPHICS_PIXEL_FORMAT PixelFormat;
  EFI_PIXEL_BITMASK PixelInformation;
  // May exceed HorizontalResolution. Row y of the frame buffer starts at pixel y *
  // PixelsPerScanLine, and using the visible width instead would skew the picture.
  uint32_t PixelsPerScanLine;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION) == 36);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE {
  uint32_t MaxMode;
  uint32_t Mode;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* Info;
  size_t SizeOfInfo;
  EFI_PHYSICAL_ADDRESS FrameBufferBase;
  size_t FrameBufferSize;
};

struct EFI_GRAPHICS_OUTPUT_BLT_PIXEL {
  uint8_t Blue;
  uint8_t Green;
  uint8_t Red;
  uint8_t Reserved;

  // Reserved takes part in the comparison, so two pixels of one colour with different Reserved
  // bytes are unequal.
  constexpr bool operator==(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL&) const = default;
};

enum EFI_GRAPHICS_OUTPUT_BLT_OPERATION : uint32_t {
  EfiBltVideoFill,
  EfiBltVideoToBltBuffer,
  EfiBltBufferToVideo,
  EfiBltVideoToVideo,
  EfiGraphicsOutputBltOperationMax
};

struct EFI_GRAPHICS_OUTPUT_PROTOCOL {
  static constexpr EFI_GUID Guid = "9042a9de-23dc-4a38-96fb-7aded080516a"_guid;

  // `Info` is pool memory that the caller frees.
  EFI_STATUS(EFIAPI* QueryMode)(EFI_GRAPHICS_OUTPUT_PROTOCOL* This, uint32_t ModeNumber,
                                size_t* SizeOfInfo, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** Info);
  EFI_STATUS(EFIAPI* SetMode)(EFI_GRAPHICS_OUTPUT_PROTOCOL* This, uint32_t ModeNumber);
  // `Delta` is the length in bytes of a row of `BltBuffer`, or 0 if that is `Width` pixels.
  EFI_STATUS(EFIAPI* Blt)(EFI_GRAPHICS_OUTPUT_PROTOCOL* This,
                          EFI_GRAPHICS_OUTPUT_BLT_PIXEL* BltBuffer,
                          EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, size_t SourceX,
                          size_t SourceY, size_t DestinationX, size_t DestinationY, size_t Width,
                          size_t Height, size_t Delta);
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* Mode;
};

struct EFI_EDID_DISCOVERED_PROTOCOL {
  static constexpr EFI_GUID Guid = "1c0c34f6-d380-41fa-a049-8ad06c1a66aa"_guid;

  uint32_t SizeOfEdid;
  uint8_t* Edid;
};

struct EFI_EDID_ACTIVE_PROTOCOL {
  static constexpr EFI_GUID Guid = "bd8c1056-9f36-44ec-92a8-a6337f817986"_guid;

  uint32_t SizeOfEdid;
  uint8_t* Edid;
};
