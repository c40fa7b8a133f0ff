// Copies a statement into another form set, with all that it needs to work there: strings, images,
// storage, options, defaults, expressions, and the questions that those test.
#pragma once

#include "formbrowser/imports/resource_copier.h"

namespace qyx::browser {

// For one import run into one form set.
class StatementCopier {
 public:
  StatementCopier(FormSetRecord& target, IdRemapRecord& remap)
      : target_(target), resources_(remap) {}

  // Question ids are promised to all imports before the first is copied, since its expressions may
  // test a later one.
  bool IsQuestionIdFree(EFI_QUESTION_ID id);
  // 0 if there is none.
  EFI_QUESTION_ID LowestFreeQuestionId();
  EFI_STATUS PromiseQuestionId(const StatementRecord& source, EFI_QUESTION_ID id);

  // Puts the copy after `placeholder`, whose style and conditions it also gets, or else last.
  // `questionId` is 0 for a statement that is no question.
  EFI_STATUS Import(StatementRecord& source, FormRecord& form, EFI_QUESTION_ID questionId,
                    const StatementRecord* placeholder);

 private:
  struct Promise {
    const StatementRecord* source;
    EFI_QUESTION_ID id;
  };

  // The form that an expression comes from, and the one that it goes to.
  struct Route {
    FormSetRecord& source;
    FormRecord& target;
  };

  Result<Owned<StatementRecord>> CopyStatementBase(StatementRecord& source,
                                                   EFI_QUESTION_ID questionId);
  EFI_STATUS CopyQuestion(const StatementRecord& source, StatementRecord& copy);
  EFI_STATUS CopyStorage(const StatementRecord& source, StatementRecord& copy);
  EFI_STATUS CopyOptions(const Route& route, const StatementRecord& source, StatementRecord& copy);
  EFI_STATUS CopyLogic(const Route& route, const StatementRecord& source, StatementRecord& copy);
  EFI_STATUS Insert(FormRecord& form, Owned<StatementRecord> copy, const StatementRecord* after);

  EFI_STATUS CopyExpressions(const Route& route, const Expressions& source, Expressions& copy);
  EFI_STATUS CopyConditions(const Route& route, const ExpressionList& source, ExpressionList& copy);
  // Into the expressions of the target form. Null gives null.
  Result<ExpressionRecord*> CopyIntoForm(const Route& route, const ExpressionRecord* source);
  Result<Owned<ExpressionRecord>> CopyExpression(const Route& route,
                                                 const ExpressionRecord& source);
  Result<ExpressionOpcode> CopyExpressionOpcode(const Route& route, const ExpressionOpcode& source);

  // 0 when the question is not in the source, or cannot be brought into the target. That costs the
  // import one operand, not the whole statement.
  EFI_QUESTION_ID ImportedQuestionId(FormSetRecord& source, EFI_QUESTION_ID sourceId);
  Result<EFI_QUESTION_ID> ImportHiddenQuestion(StatementRecord& source);
  Result<EFI_VARSTORE_ID> CreateStorageRef(BrowserStorage& storage);

  FormSetRecord& target_;
  ResourceCopier resources_;
  Vector<Promise> promises_;
  Promise current_{};  // The import that is being copied.
  EFI_QUESTION_ID lowestFreeId_ = 1;
};

}  // namespace qyx::browser
