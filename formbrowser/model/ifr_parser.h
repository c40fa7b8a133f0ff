// Turns the IFR of a form set into its model.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/ifr_reader.h"

namespace qyx::browser {

// The caller has set `ifr`, `guid`, `hiiHandle` and `driverHandle`. After a failure the form set
// holds what was built, and is only good for DestroyFormSet.
EFI_STATUS ParseFormSetOpCodes(FormSetRecord& formSet);

// Parses the handle's first form set that has this GUID or class; the zero GUID matches any. It
// joins no list: for a form set that is only looked into, or that the caller goes on to load.
Result<OwnedFormSet> ParseFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid);

// Evaluates a DISABLE_IF outside the forms, whose true condition leaves what it encloses out of the
// model. The parser runs before any value is loaded, and the evaluator above it names questions of
// parsed form sets, so the evaluator defines this for the parser.
Result<bool> IsFormSetDisableIfTrue(FormSetRecord& formSet, ExpressionRecord& condition);

}  // namespace qyx::browser
