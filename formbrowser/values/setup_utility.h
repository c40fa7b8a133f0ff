// The setup utility, which is several form sets with one SystemConfig buffer.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// The current form set if it belongs to the setup utility, else the first loaded one that does.
FormSetRecord* FindSetupUtilityFormSet();
// The same among those that have a storage to route.
FormSetRecord* FindSetupUtilityFormSetWithStorage();

// Hands the edits of `source` to the loaded form sets outside the setup utility that share its
// storages.
void PropagateStorageCopies(FormSetRecord& source);

// The form that holds the defaults of the setup utility; null only if there is no form at all.
FormRecord* FindMapForm(const FormSetRecord& formSet);

}  // namespace qyx::browser
