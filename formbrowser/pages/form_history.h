// The forms that led to the one on display. Other drivers see the list through
// FormBrowserExtension2Protocol.
#pragma once

#include "formbrowser/model/selection.h"

namespace qyx::browser {

struct FormHistoryEntry {
  static constexpr Signature ValidSignature = "feis"_signature;

  uint64_t signature = ValidSignature;
  LIST_ENTRY link{};
  EFI_HII_HANDLE hiiHandle = nullptr;
  EFI_GUID formSetGuid{};
  EFI_FORM_ID formId = 0;
  EFI_QUESTION_ID questionId = 0;  // The highlight to restore.

  FormAddress Address() const { return {hiiHandle, formSetGuid, formId}; }
};

Result<FormHistoryEntry*> AddFormHistory(const FormAddress& address, EFI_QUESTION_ID questionId);
// Going back to a form forgets those after it: a match is the last entry afterwards.
FormHistoryEntry* FindFormHistory(const FormAddress& address);
// Null for the first entry.
FormHistoryEntry* GetPreviousFormHistory(const FormHistoryEntry& entry);
void ClearFormHistory();

}  // namespace qyx::browser
