#include "formbrowser/values/registry.h"

#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/imports/import.h"
#include "formbrowser/imports/layout_override.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/ifr_parser.h"
#include "formbrowser/model/links.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/storage.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

bool IsOnDisplay(const FormSetRecord& formSet) {
  const Selection* selection = Browser().run.currentSelection;
  return selection != nullptr && selection->formSet == &formSet;
}

bool HoldsCurrentPage(const FormSetRecord& formSet) {
  return std::ranges::any_of(
      formSet.forms, [](const auto& form) { return &form->page == Browser().service.currentPage; });
}

void RemoveFrom(Vector<FormSetRecord*>& list, const FormSetRecord& formSet) {
  list.RemoveIf([&](const FormSetRecord* listed) { return listed == &formSet; });
}

void CarryOverChangedFlags(const FormSetRecord& old, FormSetRecord& replacement) {
  for (const auto& form : old.forms) {
    for (const auto& question : form->statements) {
      if (!question->valueChanged)
        continue;
      if (StatementRecord* same = FindQuestion(replacement, nullptr, question->questionId))
        same->valueChanged = true;
    }
  }
}

Result<FormSetRecord*> RegisterWithValues(OwnedFormSet parsed) {
  if (parsed->forms.empty())
    return EFI_NOT_FOUND;
  FormSetRecord* formSet = TRY(RegisterLoadedFormSet(std::move(parsed)));
  const CurrentFormSetScope current{formSet};
  if (const EFI_STATUS status = LoadFormSetValues(*formSet); Failed(status)) {
    UnloadFormSet(*formSet);
    return status;
  }
  return formSet;
}

EFI_STATUS LoadWithoutLayout(EFI_HII_HANDLE handle) {
  return RegisterWithValues(TRY(InitializeFormSet(handle, {}))).Status();
}

}  // namespace

Result<OwnedFormSet> InitializeFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid) {
  OwnedFormSet formSet = TRY(ParseFormSet(handle, guid));
  TRY(Browser().run.activeFormSets.Append(formSet.get()));
  TRY(RegisterPageHandle(handle));
  return formSet;
}

Result<OwnedFormSet> PrepareFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid) {
  OwnedFormSet formSet = TRY(InitializeFormSet(handle, guid));
  // A form set that the layout fails on is still shown, as far as it got.
  if (!formSet->forms.empty()) {
    (void)ImportFormSetStatements(*formSet);
    (void)LayoutOverride(*formSet);
  }
  return formSet;
}

Result<FormSetRecord*> RegisterLoadedFormSet(OwnedFormSet owned) {
  FormSetRecord* old = FindFormSetByHandle(owned->hiiHandle);
  TRY(Browser().run.loadedFormSets.Append(owned.get()));
  FormSetRecord* formSet = owned.release();
  if (old != nullptr && old->guid == formSet->guid)
    CarryOverChangedFlags(*old, *formSet);
  if (old != nullptr && !IsOnDisplay(*old))
    UnloadFormSet(*old);

  // A driver that is called for a value may remove its package.
  const FormSetWatch alive{formSet};
  const CurrentFormSetScope current{formSet};
  (void)ExtractDefault(formSet, nullptr, BrowserScope::FormSet,
                       {.kind = DefaultKind::WithoutStorage, .retrieveFirst = true});
  for (size_t index = 0; alive && index < formSet->storages.size(); ++index)
    (void)LoadStorage(*formSet, formSet->storages[index]);
  if (!alive)
    return EFI_NOT_FOUND;
  return formSet;
}

Result<FormSetRecord*> LoadFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid) {
  FormSetRecord* formSet = TRY(RegisterWithValues(TRY(PrepareFormSet(handle, guid))));
  if (!formSet->IsSetupUtility()) {
    for (const auto& form : formSet->forms)
      (void)EvaluateFormExpressions(*formSet, *form);
  }
  return formSet;
}

EFI_STATUS LoadAllHiiFormSets() {
  for (EFI_HII_HANDLE handle : TRY(ListHiiHandles(EFI_HII_PACKAGE_FORMS))) {
    if (FindFormSetByHandle(handle) == nullptr)
      (void)LoadWithoutLayout(handle);
  }
  return EFI_SUCCESS;
}

void UnloadFormSet(FormSetRecord& formSet) {
  DropFormSetRequests(formSet);
  BrowserPrivateData& browser = Browser();
  RemoveFrom(browser.run.loadedFormSets, formSet);
  if (IsOnDisplay(formSet))
    return;
  RemoveFrom(browser.run.activeFormSets, formSet);
  OwnedFormSet owned{&formSet};
  if (HoldsCurrentPage(formSet))
    browser.run.retiredFormSet = std::move(owned);
}

bool ValidateFormSet(FormSetRecord& formSet) {
  if (HiiHandleExists(formSet.hiiHandle))
    return true;
  UnloadFormSet(formSet);
  return false;
}

void UnloadRemovedFormSets() {
  const Vector<FormSetRecord*>& loaded = Browser().run.loadedFormSets;
  for (size_t index = 0; index < loaded.size();) {
    if (ValidateFormSet(*loaded[index]))
      ++index;
  }
}

void DestroyAllFormSets() {
  BrowserPrivateData& browser = Browser();
  VERIFY(browser.run.currentSelection == nullptr);
  while (!browser.run.activeFormSets.empty())
    UnloadFormSet(*browser.run.activeFormSets.back());
  browser.run.retiredFormSet.reset();
}

void ReloadStaleImports() {
  Vector<ImportSource>& sources = Browser().run.importSources;
  if (std::ranges::none_of(sources, &ImportSource::stale))
    return;
  for (const FormSetWatch& importer : WatchLoadedFormSets().ValueOr({})) {
    if (importer && HasStaleImport(*importer.Get()))
      (void)LoadFormSet(importer->hiiHandle, EFI_GUID{importer->guid});
  }
  // Those that could not be replaced must not outlive what they point into.
  const Vector<FormSetRecord*>& loaded = Browser().run.loadedFormSets;
  for (size_t index = loaded.size(); index-- > 0;) {
    if (HasStaleImport(*loaded[index]))
      UnloadFormSet(*loaded[index]);
  }
  sources.RemoveIf([](const ImportSource& source) { return source.stale; });
}

FormSetRecord* FindFormSetByHandle(EFI_HII_HANDLE handle) {
  const Vector<FormSetRecord*>& loaded = Browser().run.loadedFormSets;
  const auto* found = std::ranges::find(loaded, handle, &FormSetRecord::hiiHandle);
  if (found == loaded.end())
    return nullptr;
  FormSetRecord* formSet = *found;
  return ValidateFormSet(*formSet) ? formSet : nullptr;
}

// The handle that a selection names is that of the display, the running one's as well as those set
// aside. Once a goto has named another form set, the form left is closed under the new handle, and
// the form set that it belonged to is kept alive for as long as it is shown, whether in use or not.
bool IsHiiHandleInUse(EFI_HII_HANDLE handle) {
  for (const RunState* run = &Browser().run; run != nullptr; run = run->outerRun) {
    if (run->currentSelection != nullptr && run->currentSelection->hiiHandle == handle)
      return true;
  }
  return false;
}

bool IsStorageUsedByOuterRun(const BrowserStorage& storage) {
  for (const RunState* outer = Browser().run.outerRun; outer != nullptr; outer = outer->outerRun) {
    for (FormSetRecord* formSet : outer->loadedFormSets) {
      if (FindStorageReference(*formSet, storage) != nullptr)
        return true;
    }
  }
  return false;
}

bool IsStorageUsedByOthers(const BrowserStorage& storage, const FormSetRecord& formSet) {
  const auto usesStorage = [&](FormSetRecord* other) {
    return other != &formSet && FindStorageReference(*other, storage) != nullptr;
  };
  return std::ranges::any_of(Browser().run.loadedFormSets, usesStorage) ||
         IsStorageUsedByOuterRun(storage);
}

}  // namespace qyx::browser
