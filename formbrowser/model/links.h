// Form-set links: a form asks for a goto statement to every form set of some GUIDs or classes, and
// those form sets join the browse.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Each GUID names form sets, or a class if no form set has it.
struct LinkRequest {
  Vector<EFI_GUID> includes;
  Vector<EFI_GUID> excludes;
};

// Appends the statements to `form`, or to the first form if it is null. EFI_NOT_FOUND when there is
// nothing to link.
EFI_STATUS CreateFormSetLinks(const LinkRequest& request, FormSetRecord& formSet, FormRecord* form);
// For after the parse, when it is known which ids are free.
EFI_STATUS AssignLinkQuestionIds(FormSetRecord& formSet);

// Appends the handle to the browser's handles, unless it is among them.
EFI_STATUS RegisterPageHandle(EFI_HII_HANDLE handle);
// EFI_ABORTED while a form set or a page id still depends on the handle's place.
EFI_STATUS UnregisterPageHandle(EFI_HII_HANDLE handle);

}  // namespace qyx::browser
