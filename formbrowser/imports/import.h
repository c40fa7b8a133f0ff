// Brings statements of other form sets into a form set, as its IFR and the layout package ask.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// HII cannot delete a string or an image, so each import into a form set writes over those of the
// import before it.
struct IdRemapRecord {
  EFI_HII_HANDLE hiiHandle = nullptr;
  EFI_GUID formSetGuid{};
  Vector<EFI_STRING_ID> stringIds;
  Vector<EFI_IMAGE_ID> imageIds;
};
// They outlive a SendForm, for as long as the strings of their package.
Vector<IdRemapRecord>& BrowserIdRemaps();

// For a form set that has just been parsed. EFI_NOT_FOUND when there is nothing to import.
EFI_STATUS ImportFormSetStatements(FormSetRecord& target);

bool HasImportedStatement(const FormRecord& form);

// The id that an import got, by the id with which the layout names it; 0 if there is none.
EFI_QUESTION_ID RemapQuestionId(const FormSetRecord& formSet, EFI_QUESTION_ID layoutQuestionId);

// Whether a question of the form set comes from a source whose forms have changed.
bool HasStaleImport(const FormSetRecord& formSet);
// For the end of SendForm.
void ReleaseImportedFormSets();

}  // namespace qyx::browser
