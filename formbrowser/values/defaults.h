// Finds the default of a question, and loads the defaults of a form, a form set or everything.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/values/alternative_configs.h"
#include "include/form_browser_extension.h"

namespace qyx::browser {

// Leaves the default in the question's value. The sources, in order: the driver's callback, its
// alternative configurations, the IFR defaults, the flags of options and checkboxes, the range.
// EFI_NOT_FOUND when none has one.
EFI_STATUS GetQuestionDefault(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                              EFI_DEFAULT_ID defaultId, AlternativeConfigs* alternatives = nullptr);

// Which questions a load of defaults touches.
enum class DefaultKind : uint8_t {
  WithoutStorage = 0,
  OfStorage = 1,
  All = 2,
};

struct DefaultRequest {
  EFI_DEFAULT_ID defaultId = EFI_HII_DEFAULT_CLASS_STANDARD;
  DefaultKind kind = DefaultKind::All;
  const BrowserStorage* storage = nullptr;  // for OfStorage
  bool retrieveFirst = false;               // a value that the driver gives wins over the default
};

// Writes the defaults to the edit copies. `formSet` and `form` may be null where the scope is
// wider.
EFI_STATUS ExtractDefault(FormSetRecord* formSet, FormRecord* form, BrowserScope scope,
                          const DefaultRequest& request);

}  // namespace qyx::browser
