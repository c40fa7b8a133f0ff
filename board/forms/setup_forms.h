// Everything that the setup utility needs of the board's forms, for the board and for host tests.
#pragma once

#include "board/forms/key_strings.h"
#include "board/forms/layouts.h"
#include "board/forms/setup_pages.h"

namespace qyx::forms {

inline EFI_STATUS StartSetupForms() {
  TRY(StartOnce<KeyStrings>());
  TRY(StartOnce<LayoutProvider>());
  return StartOnce<SetupPages>();
}

}  // namespace qyx::forms
