// Tells the user of faults in a form that is about to be shown.
#pragma once

#include <optional>

#include "formbrowser/browsing/user_input.h"

namespace qyx::browser {

// Finds the first one-of or ordered list whose value does not fit its options. Gives the input
// that puts it right.
std::optional<UserInput> CheckFormOptions(FormRecord& form);

// Questions that lie outside their storage.
void CheckVarOffsets(const FormRecord& form);

}  // namespace qyx::browser
