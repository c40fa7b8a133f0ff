// The markers that the form browser installs, and the protocols by which the rest of the firmware
// takes part in a browse. The browser works with the latter and without them.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/console.h"

namespace qyx {

// Installed once, without an interface, before the browser first takes the consoles ...
struct BrowserStartMarkerProtocol {
  static constexpr EFI_GUID Guid = "aab3064f-56d9-46a3-8eba-1b188e7f835a"_guid;
};

// ... and after it has taken them.
struct BrowserStartMarker2Protocol {
  static constexpr EFI_GUID Guid = "b43db6fc-0b92-4ead-a590-cba6db2aeccc"_guid;
};

// On a console handle: the engine that gets this console is the active one.
struct ActiveConsoleMarkerProtocol {
  static constexpr EFI_GUID Guid = "f8b18840-6eb0-4163-abb2-e8f3f27678e3"_guid;
};

// Installed when the firmware's user interface runs again after ready-to-boot.
struct UiReentryProtocol {
  static constexpr EFI_GUID Guid = "7183f96c-0ae5-457c-8926-2f852ea7a626"_guid;
};

// A switch that the browser turns off while a form or a dialog is shown.
struct ModalToggleProtocol {
  static constexpr EFI_GUID Guid = "8bfff2c1-0bb8-47fd-9f6a-aec101acbe6e"_guid;

  uint8_t reserved[0x90];
  // Takes the new state and leaves the previous one in its place.
  EFI_STATUS(EFIAPI* Exchange)(ModalToggleProtocol* self, BOOLEAN* state);
};
static_assert(offsetof(ModalToggleProtocol, Exchange) == 0x90);

// Asked when the user wants to save and exit.
struct SaveExitProviderProtocol {
  static constexpr EFI_GUID Guid = "61decf9e-25d1-425c-9a83-548e34385d87"_guid;

  // `actionRequest` takes browser action bits (4 submit, 8 reset and leave, 0x10 exit ...).
  EFI_STATUS(EFIAPI* Query)(SaveExitProviderProtocol* self, uint32_t* actionRequest,
                            BOOLEAN* showConfirmation);
};

// Turns the "key-string" of a layout hot key into a key. The syntax is the provider's.
struct KeyStringProtocol {
  static constexpr EFI_GUID Guid = "e911342e-7b6b-4257-83fb-4f0f41d931ca"_guid;

  void* reserved[2];
  EFI_STATUS(EFIAPI* ToKey)(KeyStringProtocol* self, const char16_t* text, EFI_KEY_DATA* key);
};

}  // namespace qyx
