// The defaults that a driver gives as alternative configurations of its storages.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Asks for this one question, and leaves the default in its value.
EFI_STATUS GetDefaultFromAltConfig(StatementRecord& question, EFI_DEFAULT_ID defaultId);

// The same for a pass over the questions of a form set, asking once for each storage. Configuration
// routing reads all the form set's IFR for every request.
class AlternativeConfigs {
 public:
  explicit AlternativeConfigs(FormSetRecord& formSet) : formSet_(formSet) {}

  EFI_STATUS GetDefault(StatementRecord& question, EFI_DEFAULT_ID defaultId);

 private:
  struct Answer {
    const BrowserStorage* storage;
    EFI_DEFAULT_ID defaultId;
    bool hasNone = false;  // the driver answered, but without this configuration
    SecretString text;
    ElementSet elements;
  };

  Result<const Answer*> AnswerFor(const BrowserStorage& storage, EFI_DEFAULT_ID defaultId);
  EFI_STATUS Ask(Answer& answer);

  FormSetRecord& formSet_;
  Vector<Answer> answers_;
};

}  // namespace qyx::browser
