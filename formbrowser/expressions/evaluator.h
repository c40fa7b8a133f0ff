// Evaluates IFR expressions.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// On success the value is in `expression.result`. `form` is null for an expression outside forms.
// A string that the evaluation made for its result stays in the HII package with
// `expression.resultText`, unless the evaluation read a password: the package is exported to
// anyone who asks, so such a result names its text only until the call returns.
EFI_STATUS EvaluateIfrExpression(FormSetRecord& formSet, FormRecord* form,
                                 ExpressionRecord& expression);
// The same, for a caller that reads the text of the result: a string that may hold a password is
// handed over, and is in the package for as long as the caller keeps it.
Result<TempString> EvaluateForText(FormSetRecord& formSet, FormRecord* form,
                                   ExpressionRecord& expression);

// What the conditions around a form, statement or option make of it, from weakest to strongest.
enum class Visibility : uint8_t {
  Visible = 0,
  GrayedOut = 1,
  Suppressed = 2,
  Disabled = 3,
};

// A condition that cannot be evaluated hides nothing.
Visibility EvaluateExpressionList(const ExpressionList& conditions, FormSetRecord& formSet,
                                  FormRecord* form);
// From the results of the last evaluation.
Visibility LastVisibility(const ExpressionList& conditions);

bool IsTrue(const HiiValue& value);

// Below, at or above 0. Strings are those of `handle`. EFI_UNSUPPORTED for values of unlike kinds.
Result<int> CompareHiiValue(const HiiValue& left, const HiiValue& right, EFI_HII_HANDLE handle);

// Evaluates the expressions whose results the display of the form depends on.
EFI_STATUS EvaluateFormExpressions(FormSetRecord& formSet, FormRecord& form);

}  // namespace qyx::browser
