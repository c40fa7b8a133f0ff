// SetupFormsDxe: the board's setup pages, layouts and boot option.
#include "board/forms/boot_option.h"
#include "board/forms/setup_forms.h"

EFI_STATUS qyx::ImageMain() {
  // A board without its setup is broken, and must not be left with half of it installed.
  VERIFY(Succeeded(forms::StartSetupForms()));
  VERIFY(Succeeded(forms::AddSetupBootOption()));
  return EFI_SUCCESS;
}
