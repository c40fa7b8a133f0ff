// Loads form sets and keeps the lists of those that are loaded.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/ifr_parser.h"

namespace qyx::browser {

// Parses the handle's first form set that has this GUID or class; the zero GUID matches any. The
// result is an active form set, but not yet a loaded one.
Result<OwnedFormSet> InitializeFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid);
// InitializeFormSet, then the imports and the overrides of the layout package.
Result<OwnedFormSet> PrepareFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid);

// Makes it a loaded form set and reads its storages. It replaces an earlier one of the same handle,
// unless that is on display.
Result<FormSetRecord*> RegisterLoadedFormSet(OwnedFormSet formSet);

// Loads one form set, with its imports, overrides and values. It is named as for InitializeFormSet.
Result<FormSetRecord*> LoadFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid);
// Those of all other handles too, without imports and overrides.
EFI_STATUS LoadAllHiiFormSets();

// Drops the form set's storage requests and destroys it. The one on display is only taken off the
// list of loaded form sets, and lives until the browse loop has left it.
void UnloadFormSet(FormSetRecord& formSet);
// Whether its package is still in the HII database. If not, it is unloaded.
bool ValidateFormSet(FormSetRecord& formSet);
void UnloadRemovedFormSets();
void DestroyAllFormSets();

// Drops the import sources whose forms have changed, and loads those who imported from them again.
void ReloadStaleImports();

FormSetRecord* FindFormSetByHandle(EFI_HII_HANDLE handle);
// Whether the selection of this SendForm, or of one that it is nested in, names the handle.
bool IsHiiHandleInUse(EFI_HII_HANDLE handle);
// By a loaded form set other than this one, of any run.
bool IsStorageUsedByOthers(const BrowserStorage& storage, const FormSetRecord& formSet);
// By a loaded form set of a SendForm that the running one is nested in.
bool IsStorageUsedByOuterRun(const BrowserStorage& storage);

}  // namespace qyx::browser
