// The EFI 1.10 Universal Graphics Adapter, which graphics output has replaced.
#pragma once

#include "platform/uefi/graphics.h"

// Pixels and operations are those of graphics output.
struct EFI_UGA_DRAW_PROTOCOL {
  static constexpr EFI_GUID Guid = "982c298b-f4fa-41cb-b838-77aa688fb839"_guid;

  EFI_STATUS(EFIAPI* GetMode)(EFI_UGA_DRAW_PROTOCOL* This, uint32_t* HorizontalResolution,
                              uint32_t* VerticalResolution, uint32_t* ColorDepth,
                              uint32_t* RefreshRate);
  EFI_STATUS(EFIAPI* SetMode)(EFI_UGA_DRAW_PROTOCOL* This, uint32_t HorizontalResolution,
                              uint32_t VerticalResolution, uint32_t ColorDepth,
                              uint32_t RefreshRate);
  EFI_STATUS(EFIAPI* Blt)(EFI_UGA_DRAW_PROTOCOL* This, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* BltBuffer,
                          EFI_GRAPHICS_OUTPUT_BLT_OPERATION BltOperation, size_t SourceX,
                          size_t SourceY, size_t DestinationX, size_t DestinationY, size_t Width,
                          size_t Height, size_t Delta);
};
