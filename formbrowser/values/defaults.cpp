#include "formbrowser/values/defaults.h"

#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/imports/import.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"
#include "formbrowser/values/setup_utility.h"

namespace qyx::browser {
namespace {

bool IsOfKind(const StatementRecord& question, const DefaultRequest& request) {
  switch (request.kind) {
    case DefaultKind::WithoutStorage:
      return !question.storage;
    case DefaultKind::OfStorage:
      return question.storage == request.storage;
    default:
      return true;
  }
}

bool IsDisabled(FormSetRecord& formSet, FormRecord& form, const StatementRecord& question) {
  return EvaluateExpressionList(question.conditions, formSet, &form) == Visibility::Disabled;
}

// One pass over some forms or questions of a form set.
class DefaultLoader {
 public:
  DefaultLoader(FormSetRecord& formSet, const DefaultRequest& request)
      : formSet_(formSet), request_(request), alternatives_(formSet) {}

  void LoadForm(FormRecord& form) {
    for (const auto& question : form.statements) {
      if (IsOfKind(*question, request_) && !IsDisabled(formSet_, form, *question))
        LoadQuestion(form, *question);
    }
  }

  // A question that has no default, or cannot take it, stays as it is.
  void LoadQuestion(FormRecord& form, StatementRecord& question) {
    const bool found =
        (request_.retrieveFirst &&
         Succeeded(ProcessRetrieveForQuestion(formSet_, form, question))) ||
        Succeeded(GetQuestionDefault(formSet_, form, question, request_.defaultId, &alternatives_));
    if (found && question.HasEditCopy())
      (void)SetQuestionValue(formSet_, form, question, ValueSource::EditCopy);
  }

 private:
  FormSetRecord& formSet_;
  DefaultRequest request_;
  AlternativeConfigs alternatives_;
};

bool HasComputedStandardDefault(const StatementRecord& question) {
  const auto* standard = std::ranges::find(question.defaults, EFI_HII_DEFAULT_CLASS_STANDARD,
                                           &QuestionDefault::defaultId);
  return standard != question.defaults.end() && standard->valueExpression;
}

// The driver gets to see its form set opened, since the expressions may need what it then provides.
void LoadComputedDefaults(FormSetRecord& formSet) {
  DefaultLoader loader{formSet, {}};
  bool opened = false;
  for (const auto& form : formSet.forms) {
    for (const auto& question : form->statements) {
      if (question->questionId == 0 || !HasComputedStandardDefault(*question) ||
          IsDisabled(formSet, *form, *question))
        continue;
      if (!std::exchange(opened, true))
        NotifyFormSetDriver(formSet, EFI_BROWSER_ACTION_FORM_OPEN);
      loader.LoadQuestion(*form, *question);
    }
  }
  if (opened)
    NotifyFormSetDriver(formSet, EFI_BROWSER_ACTION_FORM_CLOSE);
}

// The setup utility's driver loads all of `SystemConfig` when it is asked for the manufacturing
// default of its map form. That leaves the imported questions and the computed defaults.
EFI_STATUS LoadSetupUtilityDefaults(FormSetRecord& formSet, const DefaultRequest& request) {
  const auto loaded = TRY(WatchLoadedFormSets());
  for (const FormSetWatch& member : loaded) {
    if (!member || !member->IsSetupUtility())
      continue;
    DefaultLoader loader{*member.Get(), request};
    for (const auto& form : member->forms) {
      if (HasImportedStatement(*form))
        loader.LoadForm(*form);
    }
  }

  if (FormRecord* mapForm = FindMapForm(formSet))
    DefaultLoader{formSet, {.defaultId = EFI_HII_DEFAULT_CLASS_MANUFACTURING}}.LoadForm(*mapForm);

  for (const FormSetWatch& member : loaded) {
    if (member && member->IsSetupUtility() && ValidateFormSet(*member.Get()))
      LoadComputedDefaults(*member.Get());
  }
  return EFI_SUCCESS;
}

EFI_STATUS LoadFormSetDefaults(FormSetRecord& formSet, const DefaultRequest& request) {
  const CurrentFormSetScope current{&formSet};
  if (formSet.IsSetupUtility() && request.kind == DefaultKind::All &&
      request.defaultId == EFI_HII_DEFAULT_CLASS_STANDARD)
    return LoadSetupUtilityDefaults(formSet, request);
  DefaultLoader loader{formSet, request};
  for (const auto& form : formSet.forms)
    loader.LoadForm(*form);
  return EFI_SUCCESS;
}

EFI_STATUS LoadSystemDefaults(const DefaultRequest& request) {
  if (Browser().scopeWasSet)
    TRY(LoadAllHiiFormSets());
  if (FormSetRecord* setupUtility = FindSetupUtilityFormSet())
    TRY(LoadFormSetDefaults(*setupUtility, request));
  for (const FormSetWatch& formSet : TRY(WatchLoadedFormSets())) {
    if (formSet && !formSet->IsSetupUtility() && ValidateFormSet(*formSet.Get()))
      TRY(LoadFormSetDefaults(*formSet.Get(), request));
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ExtractDefault(FormSetRecord* formSet, FormRecord* form, BrowserScope scope,
                          const DefaultRequest& request) {
  if (request.kind > DefaultKind::All ||
      (request.kind == DefaultKind::OfStorage && !request.storage))
    return EFI_INVALID_PARAMETER;
  if (scope == BrowserScope::System)
    return LoadSystemDefaults(request);
  if (scope == BrowserScope::FormSet && formSet)
    return LoadFormSetDefaults(*formSet, request);
  if (scope != BrowserScope::Form || !formSet || !form)
    return EFI_INVALID_PARAMETER;
  DefaultLoader{*formSet, request}.LoadForm(*form);
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
