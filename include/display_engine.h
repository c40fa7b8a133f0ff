// A display engine draws the form browser's pages and dialogs on the consoles that it is given.
#pragma once

#include "include/display_event.h"
#include "platform/uefi/base.h"

namespace qyx {

struct BrowserConsoleDevice;

// The id of SetupCanvasDxe, by which layouts name it.
inline constexpr EFI_GUID EngineIdGuid = "b9e329a2-aba7-4f41-9398-46dec0aec1f7"_guid;

struct DisplayEngineProtocol {
  static constexpr EFI_GUID Guid = "b1af258f-1e72-4c7a-803f-435e49033dbb"_guid;

  using ConsoleFunction = EFI_STATUS(EFIAPI*)(DisplayEngineProtocol* self,
                                              const BrowserConsoleDevice* console);

  uint32_t size;
  // A console handle that carries a protocol of this GUID is reserved for this engine.
  EFI_GUID id;
  ConsoleFunction CheckParameters;
  ConsoleFunction AttachConsole;
  ConsoleFunction DetachConsole;
  ConsoleFunction SupportsConsole;
  // An engine may replace this member at any time, so callers must not keep it.
  EFI_STATUS(EFIAPI* Notify)(DisplayEngineProtocol* self, const DisplayEvent* event);
};
static_assert(sizeof(DisplayEngineProtocol) == 64);

}  // namespace qyx
