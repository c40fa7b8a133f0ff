// What the evaluator keeps from one expression to the next.
#pragma once

#include "formbrowser/model/hii_strings.h"
#include "formbrowser/model/values.h"
#include "platform/uefi/collation.h"
#include "platform/uefi/pcd.h"
#include "platform/uefi/user_manager.h"

namespace qyx::browser {

struct EvaluationState {
  // Nested evaluations share these, each using what lies above that of its caller.
  Vector<OwnedValue> stack;
  Vector<TempString> strings;

  // Expressions can name each other in a circle, so an evaluation has limits.
  size_t depth = 0;
  size_t stepsLeft = 0;

  // Located on first use.
  EFI_UNICODE_COLLATION_PROTOCOL* collation = nullptr;
  EFI_USER_MANAGER_PROTOCOL* userManager = nullptr;
  EFI_GET_PCD_INFO_PROTOCOL* pcdInfo = nullptr;
};

}  // namespace qyx::browser
