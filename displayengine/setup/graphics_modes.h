// Choosing and setting the modes of a display.
#pragma once

#include "displayengine/setup/settings.h"
#include "platform/runtime/result.h"
#include "platform/uefi/console.h"
#include "platform/uefi/graphics.h"

namespace qyx::canvas {

// EFI_NOT_FOUND when there is no mode of just that size.
EFI_STATUS SetGopModeExact(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, Resolution size);
EFI_STATUS SetTextModeExact(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& output, size_t columns, size_t rows);

// The size of the mode that comes closest. EFI_NOT_FOUND for a display without modes.
Result<Resolution> ChooseGopMode(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, Resolution wanted);

// Sets the wanted size, or else the closest, the fallback or the display's first mode.
EFI_STATUS SetBestGopMode(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, Resolution wanted,
                          Resolution fallback);

}  // namespace qyx::canvas
