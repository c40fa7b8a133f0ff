#include "formbrowser/pages/form_history.h"

#include "formbrowser/browser.h"
#include "platform/runtime/list.h"

namespace qyx::browser {
namespace {

LIST_ENTRY& History() { return Browser().extension2.formViewHistory; }

// Form id 0 stands for the first form of the form set on display.
EFI_FORM_ID ResolveFormId(EFI_FORM_ID formId) {
  const Selection* selection = Browser().run.currentSelection;
  if (formId != 0 || selection == nullptr || selection->formSet == nullptr ||
      selection->formSet->forms.empty())
    return formId;
  return selection->formSet->forms.front()->formId;
}

bool Matches(const FormHistoryEntry& entry, const FormAddress& address) {
  if (entry.hiiHandle != address.hiiHandle)
    return false;
  return address.formSetGuid == EFI_GUID{} ||
         (entry.formSetGuid == address.formSetGuid &&
          ResolveFormId(entry.formId) == ResolveFormId(address.formId));
}

void ForgetEntriesAfter(const LIST_ENTRY& link) {
  while (link.ForwardLink != &History()) {
    FormHistoryEntry& entry = RecordOf(*link.ForwardLink, &FormHistoryEntry::link);
    RemoveFromList(entry.link);
    FreePool(&entry);
  }
}

}  // namespace

Result<FormHistoryEntry*> AddFormHistory(const FormAddress& address, EFI_QUESTION_ID questionId) {
  FormHistoryEntry* entry = TRY(Make<FormHistoryEntry>(FormHistoryEntry{
                                    .hiiHandle = address.hiiHandle,
                                    .formSetGuid = address.formSetGuid,
                                    .formId = address.formId,
                                    .questionId = questionId,
                                }))
                                .release();
  AppendToList(History(), entry->link);
  return entry;
}

FormHistoryEntry* FindFormHistory(const FormAddress& address) {
  for (FormHistoryEntry& entry : ListOf{History(), &FormHistoryEntry::link}) {
    if (Matches(entry, address)) {
      ForgetEntriesAfter(entry.link);
      return &entry;
    }
  }
  return nullptr;
}

FormHistoryEntry* GetPreviousFormHistory(const FormHistoryEntry& entry) {
  LIST_ENTRY* previous = entry.link.BackLink;
  return previous != &History() ? &RecordOf(*previous, &FormHistoryEntry::link) : nullptr;
}

void ClearFormHistory() { ForgetEntriesAfter(History()); }

}  // namespace qyx::browser
