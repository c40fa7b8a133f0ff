// Turns the IFR of a form set into its model.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/ifr_reader.h"

namespace qyx::browser {

// The caller has set `ifr`, `guid`, `hiiHandle` and `driverHandle`. After a failure the form set
// holds what was built, and is only good for DestroyFormSet.
EFI_STATUS ParseFormSetOpCodes(FormSetRecord& formSet);

}  // namespace qyx::browser
