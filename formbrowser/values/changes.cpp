#include "formbrowser/values/changes.h"

#include "formbrowser/browser.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"

namespace qyx::browser {

bool IsFormModified(const FormRecord& form) {
  return std::ranges::any_of(form.statements,
                             [](const auto& statement) { return statement->valueChanged; });
}

bool IsFormSetModified(const FormSetRecord& formSet) {
  return formSet.valuesLoaded &&
         std::ranges::any_of(formSet.forms, [](const auto& form) { return IsFormModified(*form); });
}

bool IsAnyFormSetModified() {
  UnloadRemovedFormSets();
  return std::ranges::any_of(Browser().run.loadedFormSets, [](const FormSetRecord* formSet) {
    return IsFormSetModified(*formSet);
  });
}

bool IsBrowserDataModified() {
  const Selection* selection = Browser().run.currentSelection;
  switch (Browser().scope) {
    case BrowserScope::Form:
      return selection != nullptr && selection->form != nullptr && IsFormModified(*selection->form);
    case BrowserScope::FormSet:
      return selection != nullptr && selection->formSet != nullptr &&
             IsFormSetModified(*selection->formSet);
    case BrowserScope::System:
      break;
  }
  return IsAnyFormSetModified();
}

void UpdateValueChangedFlag(StatementRecord& question) {
  FormRecord& form = *question.form;
  IsQuestionValueChanged(*form.formSet, form, question, ValueSource::StorageCopy);
}

void UpdateValueChangedFlags(FormSetRecord* formSet, FormRecord* form, BrowserScope scope) {
  switch (scope) {
    case BrowserScope::Form:
      for (const auto& statement : form->statements)
        UpdateValueChangedFlag(*statement);
      break;
    case BrowserScope::FormSet:
      for (const auto& each : formSet->forms)
        UpdateValueChangedFlags(formSet, each.get(), BrowserScope::Form);
      break;
    case BrowserScope::System:
      UnloadRemovedFormSets();
      for (FormSetRecord* each : Browser().run.loadedFormSets)
        UpdateValueChangedFlags(each, nullptr, BrowserScope::FormSet);
      break;
  }
}

}  // namespace qyx::browser
