// Finding forms, statements and storages in a form set. All give null when there is none.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

FormRecord* IdToForm(const FormSetRecord& formSet, EFI_FORM_ID formId);
// The form that a selection of `formId` shows: id 0 stands for the first.
FormRecord* TargetForm(const FormSetRecord& formSet, EFI_FORM_ID formId);

// Looks in `preferredForm` (which may be null), then in every form. Id 0 names nothing.
StatementRecord* FindQuestion(FormSetRecord& formSet, const FormRecord* preferredForm,
                              EFI_QUESTION_ID questionId);
// Looks in this form only.
StatementRecord* IdToQuestion2(const FormRecord& form, EFI_QUESTION_ID questionId);

inline constexpr uint16_t NoStatementIndex = 0xFFFF;
// The position of a statement in its form.
uint16_t GetStatementIndex(const FormRecord& form, const StatementRecord& statement);
StatementRecord* GetStatementByIndex(const FormRecord& form, uint32_t statementId);

FormSetStorage* FindStorageReference(FormSetRecord& formSet, EFI_VARSTORE_ID varStoreId);
FormSetStorage* FindStorageReference(FormSetRecord& formSet, const BrowserStorage& storage);

// Among the loaded form sets.
FormSetRecord* FindLoadedFormSet(const EFI_GUID& guid);
// Among the forms of the active form sets whose page record is built.
FormRecord* FindFormByPageId(uint32_t pageId);

// The loaded form sets as they are now, for a walk that calls drivers or destroys form sets.
Result<Vector<FormSetWatch>> WatchLoadedFormSets();

// The question ids that a form set uses, to hand out those that it does not.
class QuestionIdAllocator {
 public:
  static Result<QuestionIdAllocator> For(const FormSetRecord& formSet);
  // The lowest free id, which is then taken; 0 when none is left.
  EFI_QUESTION_ID Take();

 private:
  Vector<uint8_t> used_;  // a bit for each id
  uint32_t next_ = 1;
};

}  // namespace qyx::browser
