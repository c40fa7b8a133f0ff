// The setup menu as the display engines get it, and the ids by which a modal form borrows the texts
// and images of what is on display.
#pragma once

#include "include/browser_service.h"
#include "platform/runtime/result.h"

namespace qyx::browser {

// EFI_NOT_FOUND outside SendForm.
Result<OwnedSetupMenu> MakeSetupMenuInfo();

enum class SpecialId : uint16_t {
  StatementPrompt = 0xFE00,
  StatementHelp = 0xFE01,
  PageTitle = 0xFE02,
  MenuTitle = 0xFE03,
};

constexpr bool IsSpecialId(uint16_t id) {
  return SpecialId{id} >= SpecialId::StatementPrompt && SpecialId{id} <= SpecialId::MenuTitle;
}

// Pool copies, or null.
char16_t* GetSpecialString(SpecialId id);
EFI_IMAGE_INPUT* GetSpecialImage(SpecialId id);

}  // namespace qyx::browser
