#include "formbrowser/values/setup_utility.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"

namespace qyx::browser {
namespace {

constexpr EFI_FORM_ID MapFormId = 0xFFFF;

bool HasStorageToRoute(const FormSetRecord& formSet) {
  return std::ranges::any_of(formSet.storages, [](const FormSetStorage& reference) {
    return reference.storage->type != StorageType::EfiVariable && reference.elementCount != 0;
  });
}

FormSetRecord* FindPreferringCurrent(auto matches) {
  BrowserPrivateData& browser = Browser();
  if (browser.run.currentFormSet != nullptr && matches(browser.run.currentFormSet))
    return browser.run.currentFormSet;
  auto* found = std::ranges::find_if(browser.run.loadedFormSets, matches);
  return found != browser.run.loadedFormSets.end() ? *found : nullptr;
}

}  // namespace

FormSetRecord* FindSetupUtilityFormSet() {
  return FindPreferringCurrent([](FormSetRecord* formSet) { return formSet->IsSetupUtility(); });
}

FormSetRecord* FindSetupUtilityFormSetWithStorage() {
  return FindPreferringCurrent([](FormSetRecord* formSet) {
    return formSet->IsSetupUtility() && HasStorageToRoute(*formSet);
  });
}

// Form sets that name the same storage have one record of it, so the edits are there already.
void PropagateStorageCopies(FormSetRecord& source) {
  const auto isInSource = [&](const FormSetStorage& reference) {
    return reference.elementCount != 0 && FindStorageReference(source, *reference.storage);
  };
  for (const FormSetWatch& watch : WatchLoadedFormSets().ValueOr({})) {
    FormSetRecord* other = watch.Get();
    if (other == nullptr || other == &source || other->IsSetupUtility() ||
        !ValidateFormSet(*other) || std::ranges::none_of(other->storages, isInSource))
      continue;
    (void)LoadFormSetValues(*other);
    UpdateValueChangedFlags(other, nullptr, BrowserScope::FormSet);
  }
}

FormRecord* FindMapForm(const FormSetRecord& formSet) {
  if (FormRecord* form = IdToForm(formSet, MapFormId))
    return form;
  return formSet.forms.empty() ? nullptr : formSet.forms.back().get();
}

}  // namespace qyx::browser
