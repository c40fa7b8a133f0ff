// The dialogs that the form browser shows for other drivers, inside or outside the setup utility.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/console.h"

namespace qyx {

enum class ConfirmKind : uint32_t {
  YesNo = 0,
  YesNoCancel = 1,
  Ok = 2,
  OkCancel = 3,
  // These two are for ConfirmDialog only.
  WarningYesNo = 4,
  WarningYesNoLetters = 5,  // Answers with the keys 'Y' and 'N'.
};

// `key` tells how the dialog ended: Enter for the first button or an accepted entry, else Escape.
// The unnamed parameters are not read. `maxLength` counts characters, the terminator included.
struct BrowserDialogProtocol {
  static constexpr EFI_GUID Guid = "3634b8f9-d032-4f21-a989-31adf05f0012"_guid;

  // Further arguments are not shown.
  EFI_STATUS(EFIAPI* ConfirmDialog)(ConfirmKind kind, size_t, size_t, size_t, EFI_INPUT_KEY* key,
                                    const char16_t* message, ...);
  EFI_STATUS(EFIAPI* StringDialog)(size_t, size_t, uint32_t maxLength, char16_t* buffer,
                                   EFI_INPUT_KEY* key, const char16_t* title);
  EFI_STATUS(EFIAPI* OneOfDialog)(uint32_t count, size_t, size_t, EFI_INPUT_KEY* key, size_t,
                                  const char16_t* title, uint32_t* selection,
                                  const char16_t* const* options);
  // `count` texts: the title, then the lines. Never returns.
  EFI_STATUS(EFIAPI* HaltMessage)(size_t, uint32_t count, const char16_t* title, ...);
  EFI_STATUS(EFIAPI* MessageBox)(const char16_t* title, const char16_t* text);
  EFI_STATUS(EFIAPI* NumericDialog)(const char16_t* title, uint64_t minimum, uint64_t maximum,
                                    uint64_t step, BOOLEAN hexadecimal, uint64_t* value);
  EFI_STATUS(EFIAPI* ConfirmPageDialog)(ConfirmKind kind, const char16_t* title,
                                        const char16_t* line1, const char16_t* line2,
                                        EFI_INPUT_KEY* key);
  EFI_STATUS(EFIAPI* PasswordDialog)(size_t, size_t, uint32_t maxLength, char16_t* buffer,
                                     EFI_INPUT_KEY* key, const char16_t* title);
};
static_assert(sizeof(BrowserDialogProtocol) == 64);

}  // namespace qyx
