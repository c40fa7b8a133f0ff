#include "formbrowser/imports/statement_copier.h"

#include "formbrowser/imports/layout_override.h"
#include "formbrowser/model/lookup.h"

namespace qyx::browser {
namespace {

// An import of an import answers to the driver of the first.
const StatementRecord& Original(const StatementRecord& statement) {
  return statement.origin.formSet ? *statement.origin.statement : statement;
}

void CopyPlainFields(const StatementRecord& source, StatementRecord& copy) {
  copy.operand = source.operand;
  copy.opCode = source.opCode;
  copy.flags = source.flags;
  copy.locked = source.locked;
  copy.questionFlags = source.questionFlags;
  copy.vendorAttributes = source.vendorAttributes;
  copy.varStoreInfo = source.varStoreInfo;
  copy.storageWidth = source.storageWidth;
  copy.valueType = source.valueType;
  copy.maxContainers = source.maxContainers;
  copy.minimum = source.minimum;
  copy.maximum = source.maximum;
  copy.step = source.step;
  copy.defaultId = source.defaultId;
  copy.refreshGuid = source.refreshGuid;
  copy.refreshInterval = source.refreshInterval;
}

}  // namespace

bool StatementCopier::IsQuestionIdFree(EFI_QUESTION_ID id) {
  const auto hasId = [id](const auto& statement) { return statement->questionId == id; };
  return FindQuestion(target_, nullptr, id) == nullptr &&
         std::ranges::none_of(target_.statementsOutsideForms, hasId) &&
         std::ranges::find(promises_, id, &Promise::id) == promises_.end();
}

EFI_QUESTION_ID StatementCopier::LowestFreeQuestionId() {
  for (; lowestFreeId_ != ImportEntry::AnyFreeId; ++lowestFreeId_) {
    if (IsQuestionIdFree(lowestFreeId_))
      return lowestFreeId_;
  }
  return 0;
}

EFI_STATUS StatementCopier::PromiseQuestionId(const StatementRecord& source, EFI_QUESTION_ID id) {
  return promises_.Append({&Original(source), id});
}

EFI_STATUS StatementCopier::Import(StatementRecord& source, FormRecord& form,
                                   EFI_QUESTION_ID questionId, const StatementRecord* placeholder) {
  const ScopedValue current{current_, {&Original(source), questionId}};
  const Route route{*source.form->formSet, form};
  auto copy = TRY(CopyStatementBase(source, questionId));
  TRY(CopyOptions(route, source, *copy));
  TRY(CopyLogic(route, source, *copy));
  if (placeholder != nullptr) {
    TRY(copy->styleProperties.AppendAll(placeholder->styleProperties));
    TRY(copy->conditions.AppendAll(placeholder->conditions));
  }
  return Insert(form, std::move(copy), placeholder);
}

Result<Owned<StatementRecord>> StatementCopier::CopyStatementBase(StatementRecord& source,
                                                                  EFI_QUESTION_ID questionId) {
  EFI_HII_HANDLE handle = source.form->formSet->hiiHandle;
  auto copy = TRY(AllocStatement(target_));
  CopyPlainFields(source, *copy);
  copy->prompt = resources_.CopyStringRemapped(handle, source.prompt);
  copy->help = resources_.CopyStringRemapped(handle, source.help);
  copy->textTwo = resources_.CopyStringRemapped(handle, source.textTwo);
  copy->imageId = resources_.CopyImageRemapped(handle, source.imageId);
  copy->origin = source.origin.formSet
                     ? source.origin
                     : ImportOrigin{FormSetWatch{source.form->formSet}, source.form, &source};
  copy->questionId = questionId;
  if (questionId != 0)
    TRY(CopyQuestion(source, *copy));
  else
    copy->fakeQuestionId = target_.nextFakeQuestionId++;
  return copy;
}

EFI_STATUS StatementCopier::CopyQuestion(const StatementRecord& source, StatementRecord& copy) {
  const FormSetRecord& sourceFormSet = *source.form->formSet;
  TRY(CopyStorage(source, copy));
  if (source.HoldsText() || source.operand == EFI_IFR_ORDERED_LIST_OP)
    return CreateValueBuffer(target_, copy);

  copy.hiiValue = {.type = source.hiiValue.type, .value = source.hiiValue.value};
  copy.questionConfig =
      resources_.CopyStringRemapped(sourceFormSet.hiiHandle, source.questionConfig);
  if (source.operand == EFI_IFR_REF_OP) {
    EFI_HII_REF& target = copy.hiiValue.value.ref;
    target.DevicePath = resources_.CopyStringRemapped(sourceFormSet.hiiHandle, target.DevicePath);
    // It still leads to the form of the form set that it came from.
    if (target.FormSetGuid == EFI_GUID{} && target.DevicePath == 0)
      target.FormSetGuid = sourceFormSet.guid;
  }
  return EFI_SUCCESS;
}

// A name/value storage has the name already: it is the storage of the source itself.
EFI_STATUS StatementCopier::CopyStorage(const StatementRecord& source, StatementRecord& copy) {
  if (source.storage == nullptr)
    return EFI_SUCCESS;
  copy.varStoreId = TRY(CreateStorageRef(*source.storage));
  copy.storage = source.storage;
  copy.variableName = TRY(source.variableName.Clone());
  return EFI_SUCCESS;
}

EFI_STATUS StatementCopier::CopyOptions(const Route& route, const StatementRecord& source,
                                        StatementRecord& copy) {
  EFI_HII_HANDLE handle = route.source.hiiHandle;
  for (const auto& option : source.options) {
    auto optionCopy = TRY(Make<QuestionOption>());
    optionCopy->opCode = option->opCode;
    optionCopy->text = resources_.CopyStringRemapped(handle, option->text);
    optionCopy->flags = option->flags;
    optionCopy->value = option->value;
    optionCopy->imageId = resources_.CopyImageRemapped(handle, option->imageId);
    TRY(CopyConditions(route, option->suppressExpressions, optionCopy->suppressExpressions));
    TRY(copy.options.Append(std::move(optionCopy)));
  }
  return EFI_SUCCESS;
}

EFI_STATUS StatementCopier::CopyLogic(const Route& route, const StatementRecord& source,
                                      StatementRecord& copy) {
  for (const QuestionDefault& original : source.defaults) {
    HiiValue value = *original.value;
    if (value.type == EFI_IFR_TYPE_STRING)
      value.value.string =
          resources_.CopyStringRemapped(route.source.hiiHandle, value.value.string);
    QuestionDefault duplicate{original.defaultId, TRY(OwnedValue::CopyOf(value))};
    duplicate.valueExpression = TRY(CopyIntoForm(route, original.valueExpression));
    TRY(copy.defaults.Append(std::move(duplicate)));
  }
  TRY(CopyExpressions(route, source.inconsistentChecks, copy.inconsistentChecks));
  TRY(CopyExpressions(route, source.noSubmitChecks, copy.noSubmitChecks));
  TRY(CopyExpressions(route, source.warningChecks, copy.warningChecks));
  copy.valueExpression = TRY(CopyIntoForm(route, source.valueExpression));
  copy.readExpression = TRY(CopyIntoForm(route, source.readExpression));
  copy.writeExpression = TRY(CopyIntoForm(route, source.writeExpression));
  return CopyConditions(route, source.conditions, copy.conditions);
}

EFI_STATUS StatementCopier::Insert(FormRecord& form, Owned<StatementRecord> copy,
                                   const StatementRecord* after) {
  TRY(AppendQuestionRequest(target_, *copy, &form));
  return InsertStatement(form, std::move(copy), after).Status();
}

EFI_STATUS StatementCopier::CopyExpressions(const Route& route, const Expressions& source,
                                            Expressions& copy) {
  for (const auto& expression : source)
    TRY(copy.Append(TRY(CopyExpression(route, *expression))));
  return EFI_SUCCESS;
}

EFI_STATUS StatementCopier::CopyConditions(const Route& route, const ExpressionList& source,
                                           ExpressionList& copy) {
  for (const ExpressionRecord* condition : source)
    TRY(copy.Append(TRY(CopyIntoForm(route, condition))));
  return EFI_SUCCESS;
}

Result<ExpressionRecord*> StatementCopier::CopyIntoForm(const Route& route,
                                                        const ExpressionRecord* source) {
  if (source == nullptr)
    return nullptr;
  TRY(route.target.expressions.Append(TRY(CopyExpression(route, *source))));
  return route.target.expressions.back().get();
}

Result<Owned<ExpressionRecord>> StatementCopier::CopyExpression(const Route& route,
                                                                const ExpressionRecord& source) {
  auto copy = TRY(Make<ExpressionRecord>());
  copy->type = source.type;
  copy->ruleId = source.ruleId;
  copy->timeOut = source.timeOut;
  copy->opCode = source.opCode;
  copy->error = resources_.CopyStringRemapped(route.source.hiiHandle, source.error);
  for (const ExpressionOpcode& opcode : source.opcodes)
    TRY(copy->opcodes.Append(TRY(CopyExpressionOpcode(route, opcode))));
  return copy;
}

Result<ExpressionOpcode> StatementCopier::CopyExpressionOpcode(const Route& route,
                                                               const ExpressionOpcode& source) {
  EFI_HII_HANDLE handle = route.source.hiiHandle;
  ExpressionOpcode copy;
  static_cast<ExpressionOperands&>(copy) = source;
  // A question that the target cannot have becomes 0, which names none, so that the test gives
  // undefined. Leaving the opcode out would leave its operator short of an operand, and a condition
  // that fails to evaluate keeps the whole form from being shown.
  copy.questionId = ImportedQuestionId(route.source, source.questionId);
  copy.questionId2 = ImportedQuestionId(route.source, source.questionId2);
  // The form sets of one package number their questions alike.
  if (source.operand == EFI_IFR_EQ_ID_VAL_OP && handle == target_.hiiHandle)
    copy.questionId = source.questionId;

  if (source.operand == EFI_IFR_STRING_REF1_OP)
    copy.value.value.string = resources_.CopyStringRemapped(handle, source.value.value.string);
  copy.devicePath = resources_.CopyStringRemapped(handle, source.devicePath);
  if (source.varStorage != nullptr)
    TRY(CreateStorageRef(*source.varStorage));
  copy.valueList = TRY(source.valueList.Clone());
  copy.valueName = TRY(source.valueName.Clone());
  TRY(CopyExpressions(route, source.mapExpressions, copy.mapExpressions));
  return copy;
}

EFI_QUESTION_ID StatementCopier::ImportedQuestionId(FormSetRecord& source,
                                                    EFI_QUESTION_ID sourceId) {
  StatementRecord* question = FindQuestion(source, nullptr, sourceId);
  if (question == nullptr)
    return 0;
  const StatementRecord* original = &Original(*question);
  if (original == current_.source)
    return current_.id;
  if (const Promise* promise = std::ranges::find(promises_, original, &Promise::source);
      promise != promises_.end())
    return promise->id;
  return ImportHiddenQuestion(*question).ValueOr(0);
}

// Nobody sees or changes it, so it needs no more than its value.
Result<EFI_QUESTION_ID> StatementCopier::ImportHiddenQuestion(StatementRecord& source) {
  const EFI_QUESTION_ID id = LowestFreeQuestionId();
  if (id == 0)
    return EFI_ABORTED;
  FormRecord& form = *target_.forms.back();
  auto copy = TRY(CopyStatementBase(source, id));
  copy->refreshInterval = 0;
  TRY(DisableStatement(form, *copy));
  TRY(Insert(form, std::move(copy), nullptr));
  TRY(PromiseQuestionId(source, id));
  return id;
}

// Gives the id of the target's reference to the storage, which is made if there is none.
Result<EFI_VARSTORE_ID> StatementCopier::CreateStorageRef(BrowserStorage& storage) {
  if (const FormSetStorage* reference = FindStorageReference(target_, storage))
    return reference->varStoreId;
  for (EFI_VARSTORE_ID id = 1; id != 0; ++id) {
    if (FindStorageReference(target_, id) == nullptr)
      return TRY(AddStorageReference(target_, storage, id))->varStoreId;
  }
  return EFI_ABORTED;
}

}  // namespace qyx::browser
