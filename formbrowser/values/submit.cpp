#include "formbrowser/values/submit.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/model/selection.h"
#include "formbrowser/model/storage_copies.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"
#include "formbrowser/values/setup_utility.h"
#include "formbrowser/values/validation.h"

namespace qyx::browser {
namespace {

// For work that goes on after a failure.
class FirstFailure {
 public:
  // Whether this step succeeded.
  bool Note(EFI_STATUS status) {
    if (Succeeded(first_))
      first_ = status;
    return Succeeded(status);
  }
  EFI_STATUS Status() const { return first_; }

 private:
  EFI_STATUS first_ = EFI_SUCCESS;
};

// One form, or all the forms of a form set.
struct Extent {
  void ForEachQuestion(auto visit) const {
    for (const auto& each : formSet.forms) {
      if (form && each.get() != form)
        continue;
      for (const auto& question : each->statements)
        visit(*question);
    }
  }

  // Only those that have elements.
  void ForEachRequest(auto visit) const {
    auto visitAll = [&](const auto& requests) {
      for (const ConfigRequestRecord& request : requests) {
        if (request.elementCount != 0)
          visit(request);
      }
    };
    if (form)
      visitAll(form->configRequests);
    else
      visitAll(formSet.storages);
  }

  bool IsModified() const { return form ? IsFormModified(*form) : IsFormSetModified(formSet); }

  FormSetRecord& formSet;
  FormRecord* form = nullptr;
};

// A form set that nobody shows was loaded only for an action at system scope.
void UnloadIfUnused(FormSetRecord& formSet) {
  if (!Browser().run.multiHandleRun && !IsHiiHandleInUse(formSet.hiiHandle))
    UnloadFormSet(formSet);
}

// Discarding

EFI_STATUS Discard(const Extent& extent) {
  if (!extent.IsModified())
    return EFI_SUCCESS;
  FormSetRecord& formSet = extent.formSet;
  const CurrentFormSetScope current{&formSet};

  FirstFailure failure;
  extent.ForEachRequest([&](const ConfigRequestRecord& request) {
    failure.Note(
        SynchronizeStorage(*request.storage, request.configRequest, SyncDirection::StorageToEdit));
  });
  extent.ForEachQuestion([&](StatementRecord& question) {
    if (!std::exchange(question.valueChanged, false) || !question.HasEditCopy())
      return;
    (void)GetQuestionValue(formSet, *question.form, question, ValueSource::EditCopy);
    // The driver was told of the change, so it has to hear that the old value is back.
    if (question.HasCallback() && !question.IsPassword())
      (void)CallQuestionDriver(formSet, *question.form, question, EFI_BROWSER_ACTION_CHANGED);
  });
  return failure.Status();
}

EFI_STATUS DiscardSystem() {
  FirstFailure failure;
  for (const FormSetWatch& formSet : TRY(WatchLoadedFormSets())) {
    if (!formSet || formSet->IsSetupUtility() || !ValidateFormSet(*formSet.Get()))
      continue;
    failure.Note(Discard({*formSet.Get()}));
    if (formSet)
      UnloadIfUnused(*formSet.Get());
  }
  return failure.Status();
}

// Submitting

// What a submit does with the buffer storages. Those of the setup utility are routed only through
// its primary form set, and the others' copies count as submitted once that has worked.
enum class Buffers : uint8_t { Route, Leave, AcceptAsRouted };

EFI_STATUS Route(const ConfigRequestRecord& request) {
  return CallRouteConfig(
      TRY(StorageToConfigResp(*request.storage, request.configRequest, ValueSource::EditCopy)));
}

// The questions of a storage that is refused, or left, stay changed.
EFI_STATUS SubmitStorages(const Extent& extent, Buffers buffers) {
  const CurrentFormSetScope current{&extent.formSet};
  Vector<const BrowserStorage*> unsaved;
  TRY(unsaved.Reserve(extent.formSet.storages.size()));

  FirstFailure failure;
  auto save = [&](const ConfigRequestRecord& request) {
    const bool isBuffer = request.storage->type == StorageType::Buffer;
    if (buffers == (isBuffer ? Buffers::Leave : Buffers::AcceptAsRouted))
      return false;
    if (buffers != Buffers::AcceptAsRouted && !failure.Note(Route(request)))
      return false;
    return failure.Note(
        SynchronizeStorage(*request.storage, request.configRequest, SyncDirection::EditToStorage));
  };
  extent.ForEachRequest([&](const ConfigRequestRecord& request) {
    if (!save(request))
      failure.Note(unsaved.Append(request.storage));
  });
  extent.ForEachQuestion([&](StatementRecord& question) {
    if (!unsaved.Contains(question.storage))
      MarkSubmitted(question);
  });
  return failure.Status();
}

EFI_STATUS Submit(const Extent& extent) {
  const FormSetRecord& formSet = extent.formSet;
  TRY(NoSubmitCheck(extent.formSet, extent.form));
  const bool always = !extent.form && (formSet.IsSetupUtility() || formSet.ConfirmsExit());
  return always || extent.IsModified() ? SubmitStorages(extent, Buffers::Route) : EFI_SUCCESS;
}

EFI_STATUS SubmitSetupUtility(const FormSetWatch& primary, const Vector<FormSetWatch>& others) {
  // They share their data, so an objection of one holds for all.
  for (const FormSetWatch& other : others) {
    if (other)
      TRY(NoSubmitCheck(*other.Get(), nullptr));
  }
  FirstFailure failure;
  auto submitOthers = [&](Buffers buffers) {
    for (const FormSetWatch& other : others) {
      if (other)
        failure.Note(SubmitStorages({*other.Get()}, buffers));
    }
  };
  submitOthers(Buffers::Leave);
  if (!primary || failure.Note(Submit({*primary.Get()})))
    submitOthers(Buffers::AcceptAsRouted);
  return failure.Status();
}

EFI_STATUS SubmitSystem() {
  const FormSetWatch primary{FindSetupUtilityFormSetWithStorage()};
  Vector<FormSetWatch> restOfSetupUtility;
  FirstFailure failure;
  for (const FormSetWatch& formSet : TRY(WatchLoadedFormSets())) {
    if (!formSet || !ValidateFormSet(*formSet.Get()) || formSet.Get() == primary.Get())
      continue;
    if (formSet->IsSetupUtility())
      TRY(restOfSetupUtility.Append(formSet));
    else if (failure.Note(Submit({*formSet.Get()})) && formSet)
      UnloadIfUnused(*formSet.Get());
  }
  failure.Note(SubmitSetupUtility(primary, restOfSetupUtility));
  return failure.Status();
}

Result<Extent> ExtentOf(FormSetRecord* formSet, FormRecord* form, BrowserScope scope) {
  if (scope > BrowserScope::System)
    return EFI_UNSUPPORTED;
  if (!formSet || (scope == BrowserScope::Form && !form))
    return EFI_INVALID_PARAMETER;
  return Extent{*formSet, scope == BrowserScope::Form ? form : nullptr};
}

}  // namespace

EFI_STATUS DiscardForm(FormSetRecord* formSet, FormRecord* form, BrowserScope scope) {
  return scope == BrowserScope::System ? DiscardSystem()
                                       : Discard(TRY(ExtentOf(formSet, form, scope)));
}

EFI_STATUS SubmitForm(FormSetRecord* formSet, FormRecord* form, BrowserScope scope) {
  return scope == BrowserScope::System ? SubmitSystem()
                                       : Submit(TRY(ExtentOf(formSet, form, scope)));
}

void MarkSubmitted(StatementRecord& question) {
  if (std::exchange(question.valueChanged, false) &&
      (question.questionFlags & EFI_IFR_FLAG_RESET_REQUIRED) != 0)
    Browser().run.resetRequired = true;
}

EFI_STATUS EFIAPI ExecuteAction(uint32_t action, uint16_t defaultId) {
  BrowserPrivateData& browser = Browser();
  const BrowserScope scope = browser.scope;
  FormSetRecord* formSet = nullptr;
  FormRecord* form = nullptr;
  if (scope != BrowserScope::System) {
    if (!browser.run.currentSelection)
      return EFI_NOT_READY;
    formSet = browser.run.currentSelection->formSet;
    form = browser.run.currentSelection->form;
  }

  if ((action & BrowserAction::Discard) != 0)
    TRY(DiscardForm(formSet, form, scope));
  if ((action & BrowserAction::Default) != 0) {
    TRY(ExtractDefault(formSet, form, scope, {.defaultId = defaultId}));
    UpdateValueChangedFlags(formSet, form, scope);
  }
  if ((action & BrowserAction::Submit) != 0)
    TRY(SubmitForm(formSet, form, scope));
  if ((action & BrowserAction::Reset) != 0)
    browser.run.resetRequired = true;
  if ((action & BrowserAction::Exit) != 0) {
    (void)DiscardForm(formSet, form, scope);
    if (scope == BrowserScope::System && browser.exitHandler)
      browser.exitHandler();
    browser.run.exitRequired = true;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
