#include "formbrowser/model/lookup.h"

#include <algorithm>

#include "formbrowser/browser.h"

namespace qyx::browser {
namespace {

EFI_STATUS RebuildQuestionIndex(FormSetRecord& formSet) {
  auto& index = formSet.questionIndex;
  index.questions.Clear();
  index.byId.Clear();
  // The number is known before the first is added, so that the index grows at most once. Forms
  // gain statements between lookups, so it grows as appending would, not to the number alone.
  size_t count = 0;
  for (const auto& form : formSet.forms)
    count += std::ranges::count_if(
        form->statements, [](const auto& statement) { return statement->questionId != 0; });
  TRY(index.questions.MakeRoomFor(count));
  TRY(index.byId.Reserve(count));
  for (const auto& form : formSet.forms) {
    for (const auto& statement : form->statements) {
      if (statement->questionId == 0)
        continue;
      TRY(index.questions.Append(statement.get()));
      TRY(index.byId.Append(statement->questionId));
    }
  }
  index.stale = false;
  return EFI_SUCCESS;
}

// The first question with this id in `form`, or in any form if that is null.
StatementRecord* FirstQuestion(FormSetRecord& formSet, const FormRecord* form,
                               EFI_QUESTION_ID questionId) {
  if (questionId == 0)
    return nullptr;
  auto matches = [&](const StatementRecord& statement) {
    return statement.questionId == questionId && (!form || statement.form == form);
  };

  auto& index = formSet.questionIndex;
  if (!index.stale || Succeeded(RebuildQuestionIndex(formSet))) {
    const auto position =
        index.byId.Find(questionId, [&](size_t at) { return matches(*index.questions[at]); });
    return position ? index.questions[*position] : nullptr;
  }

  // Without memory for the index the answer is the same, only slower.
  for (const auto& anyForm : formSet.forms) {
    for (const auto& statement : anyForm->statements) {
      if (matches(*statement))
        return statement.get();
    }
  }
  return nullptr;
}

}  // namespace

FormRecord* IdToForm(const FormSetRecord& formSet, EFI_FORM_ID formId) {
  for (const auto& form : formSet.forms) {
    if (form->formId == formId)
      return form.get();
  }
  return nullptr;
}

FormRecord* TargetForm(const FormSetRecord& formSet, EFI_FORM_ID formId) {
  if (formId != 0)
    return IdToForm(formSet, formId);
  return formSet.forms.empty() ? nullptr : formSet.forms.front().get();
}

StatementRecord* FindQuestion(FormSetRecord& formSet, const FormRecord* preferredForm,
                              EFI_QUESTION_ID questionId) {
  StatementRecord* question = FirstQuestion(formSet, preferredForm, questionId);
  return question || !preferredForm ? question : FirstQuestion(formSet, nullptr, questionId);
}

StatementRecord* IdToQuestion2(const FormRecord& form, EFI_QUESTION_ID questionId) {
  return FirstQuestion(*form.formSet, &form, questionId);
}

uint16_t GetStatementIndex(const FormRecord& form, const StatementRecord& statement) {
  for (size_t index = 0; index < form.statements.size(); ++index) {
    if (form.statements[index].get() == &statement)
      return static_cast<uint16_t>(index);
  }
  return NoStatementIndex;
}

StatementRecord* GetStatementByIndex(const FormRecord& form, uint32_t statementId) {
  // Unless something was imported, the ids of a form run on without a gap.
  if (!form.statements.empty()) {
    const size_t guess = statementId - form.statements.front()->statementId;
    if (guess < form.statements.size() && form.statements[guess]->statementId == statementId)
      return form.statements[guess].get();
  }
  for (const auto& statement : form.statements) {
    if (statement->statementId == statementId)
      return statement.get();
  }
  return nullptr;
}

FormSetStorage* FindStorageReference(FormSetRecord& formSet, EFI_VARSTORE_ID varStoreId) {
  auto* reference = std::ranges::find(formSet.storages, varStoreId, &FormSetStorage::varStoreId);
  return reference != formSet.storages.end() ? reference : nullptr;
}

FormSetStorage* FindStorageReference(FormSetRecord& formSet, const BrowserStorage& storage) {
  auto* reference = std::ranges::find(formSet.storages, &storage, &FormSetStorage::storage);
  return reference != formSet.storages.end() ? reference : nullptr;
}

FormSetRecord* FindLoadedFormSet(const EFI_GUID& guid) {
  for (FormSetRecord* formSet : Browser().run.loadedFormSets) {
    if (formSet->guid == guid)
      return formSet;
  }
  return nullptr;
}

FormRecord* FindFormByPageId(uint32_t pageId) {
  for (const FormSetRecord* formSet : Browser().run.activeFormSets) {
    for (const auto& form : formSet->forms) {
      if (form->page.signature == PageDisplayRecord::ValidSignature && form->page.pageId == pageId)
        return form.get();
    }
  }
  return nullptr;
}

Result<Vector<FormSetWatch>> WatchLoadedFormSets() {
  Vector<FormSetWatch> watches;
  for (FormSetRecord* formSet : Browser().run.loadedFormSets)
    TRY(watches.Append(FormSetWatch{formSet}));
  return watches;
}

Result<QuestionIdAllocator> QuestionIdAllocator::For(const FormSetRecord& formSet) {
  QuestionIdAllocator allocator;
  allocator.used_ = TRY(Bytes::WithSize((UINT16_MAX + 1) / 8));
  auto markAll = [&](const auto& statements) {
    for (const auto& statement : statements)
      allocator.used_[statement->questionId / 8] |= 1 << statement->questionId % 8;
  };
  for (const auto& form : formSet.forms)
    markAll(form->statements);
  markAll(formSet.statementsOutsideForms);
  return allocator;
}

EFI_QUESTION_ID QuestionIdAllocator::Take() {
  while (next_ < UINT16_MAX) {
    const uint32_t id = next_++;
    if ((used_[id / 8] & 1 << id % 8) == 0)
      return static_cast<EFI_QUESTION_ID>(id);
  }
  return 0;
}

}  // namespace qyx::browser
