#include "formbrowser/values/question_value.h"

#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/clock.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/storage.h"
#include "platform/runtime/variable.h"

namespace qyx::browser {
namespace {

// The part of the question's value that its storage holds.
MutableByteSpan StoredBytes(StatementRecord& question) {
  const MutableByteSpan bytes =
      question.bufferValue.empty() ? ValueBytes(question.hiiValue) : question.bufferValue;
  return bytes.first(std::min<size_t>(question.storageWidth, bytes.size()));
}

bool IsStoredAsText(const StatementRecord& question) {
  return question.HoldsText() && question.storage->type == StorageType::NameValue;
}

EFI_STATUS ParseValueText(StatementRecord& question, StringView digits) {
  return IsStoredAsText(question) ? ParseHexText(digits, StoredBytes(question))
                                  : ParseHexNumber(digits, StoredBytes(question));
}

// Makes room first, so that no part of a password stays behind in the pool.
EFI_STATUS AppendValueText(String& text, StatementRecord& question) {
  TRY(text.Reserve(text.size() + 2 * question.storageWidth));
  return IsStoredAsText(question) ? AppendConfigText(text, QuestionText(question))
                                  : AppendHexNumber(text, StoredBytes(question));
}

// Makes the question's HII string say what its buffer says.
EFI_STATUS PublishText(StatementRecord& question) {
  if (!question.HoldsText())
    return EFI_SUCCESS;
  question.hiiValue.type = EFI_IFR_TYPE_STRING;
  question.hiiValue.value = MakeStringId(question.valueText.Id()).value;
  return question.IsPassword() ? EFI_SUCCESS : question.valueText.SetText(QuestionText(question));
}

EFI_STATUS ReadCopy(StatementRecord& question, ValueSource copy) {
  BrowserStorage& storage = *question.storage;
  if (!storage.IsBlock())
    return ParseValueText(question, TRY(GetValueByName(storage, question.variableName, copy)));
  const MutableByteSpan value = StoredBytes(question);
  std::ranges::copy(storage.Slice(copy, question.varStoreInfo, value.size()), value.begin());
  return EFI_SUCCESS;
}

EFI_STATUS WriteCopy(StatementRecord& question, ValueSource copy) {
  BrowserStorage& storage = *question.storage;
  if (storage.IsBlock()) {
    WriteBlock(storage, copy, question.varStoreInfo, StoredBytes(question));
    return EFI_SUCCESS;
  }
  SecretString digits;
  TRY(AppendValueText(digits, question));
  return SetValueByName(storage, question.variableName, digits, copy);
}

EFI_STATUS ReadQuestionFromDriver(StatementRecord& question) {
  const SecretString response = TRY(CallExtractConfig(TRY(QuestionRequest(question))));
  return ParseValueText(question, TRY(FindQuestionValueText(question, response)));
}

EFI_STATUS WriteToDriver(StatementRecord& question) {
  SecretString configuration = TRY(QuestionRequest(question));
  TRY(configuration.Append(question.storage->IsBlock() ? u"&VALUE=" : u"="));
  TRY(AppendValueText(configuration, question));
  TRY(CallRouteConfig(configuration));
  TRY(WriteCopy(question, ValueSource::StorageCopy));
  // Or the next submit would route the old value again.
  return WriteCopy(question, ValueSource::EditCopy);
}

VariableId QuestionVariable(const StatementRecord& question) {
  return {question.variableName.CString(), question.storage->guid};
}

// Whether an expression has given the question its value.
Result<bool> ReadFromExpression(FormSetRecord& formSet, FormRecord& form,
                                StatementRecord& question) {
  ExpressionRecord* expression = question.valueExpression;
  if (!expression && form.isStandard)
    expression = question.readExpression;
  if (!expression)
    return false;

  const TempString text = TRY(EvaluateForText(formSet, &form, *expression));
  const HiiValue& result = *expression->result;
  const bool hasData = result.type < EFI_IFR_TYPE_OTHER || result.type == EFI_IFR_TYPE_BUFFER;
  if (!question.valueExpression && !hasData)
    return false;
  TRY(AssignQuestionValue(formSet, question, result));
  return true;
}

// Writes only to the question, and not to its HII string. Whether its edit copy was passed over.
Result<bool> ReadValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                       ValueSource source) {
  if (source > ValueSource::Driver)
    return EFI_INVALID_PARAMETER;
  if (TRY(ReadFromExpression(formSet, form, question)))
    return false;
  if (!OccupiesStorage(question)) {
    TRY(ReadClockQuestion(question));
    return false;
  }
  if (!question.HasEditCopy()) {
    // A variable that does not exist yet leaves the value as it is.
    (void)ReadVariableInto(QuestionVariable(question), StoredBytes(question));
    return false;
  }
  TRY(source == ValueSource::Driver ? ReadQuestionFromDriver(question)
                                    : ReadCopy(question, source));
  return source == ValueSource::Driver;
}

}  // namespace

EFI_STATUS GetQuestionValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ValueSource source) {
  const bool cameFromDriver = TRY(ReadValue(formSet, form, question, source));
  if (cameFromDriver)
    TRY(WriteCopy(question, ValueSource::EditCopy));
  return PublishText(question);
}

EFI_STATUS PeekQuestionValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question) {
  TRY(ReadValue(formSet, form, question, ValueSource::Driver));
  return PublishText(question);
}

EFI_STATUS SetQuestionValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ValueSource target) {
  if (target > ValueSource::Driver)
    return EFI_INVALID_PARAMETER;
  if (question.valueExpression)
    return EFI_SUCCESS;
  if (question.writeExpression && form.isStandard)
    TRY(EvaluateIfrExpression(formSet, &form, *question.writeExpression));

  if (!OccupiesStorage(question))
    return WriteClockQuestion(question);
  if (!question.HasEditCopy())
    return WriteVariable(QuestionVariable(question), question.storage->attributes,
                         StoredBytes(question));
  return target == ValueSource::Driver ? WriteToDriver(question) : WriteCopy(question, target);
}

bool IsQuestionValueChanged(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ValueSource source) {
  if (!question.storage && !question.IsDateOrTime())
    return false;
  // When there is nothing to compare with, what was known stays.
  if (const auto saved = SavedValue::Of(question)) {
    if (Succeeded(ReadValue(formSet, form, question, source)))
      question.valueChanged = !saved->Equals(question);
    saved->Restore(question);
  }
  return question.valueChanged;
}

EFI_STATUS LoadFormValues(FormSetRecord& formSet, FormRecord& form) {
  for (const auto& question : form.statements) {
    const bool isStoredPassword = question->IsPassword() && !question->HasCallback();
    TRY(GetQuestionValue(formSet, form, *question,
                         isStoredPassword ? ValueSource::Driver : ValueSource::EditCopy));
  }
  return EFI_SUCCESS;
}

EFI_STATUS LoadFormSetValues(FormSetRecord& formSet) {
  for (const auto& form : formSet.forms)
    TRY(LoadFormValues(formSet, *form));
  formSet.valuesLoaded = true;
  return EFI_SUCCESS;
}

EFI_STATUS SetQuestionText(StatementRecord& question, StringView text) {
  // The same text leaves what lies behind its terminator alone, which would count as a change.
  if (text != QuestionText(question)) {
    const MutableByteSpan stored = StoredBytes(question);
    const ByteSpan kept = ContentOf(text.substr(0, stored.size() / sizeof(char16_t)));
    std::fill(std::ranges::copy(kept, stored.begin()).out, stored.end(), 0);
  }
  return PublishText(question);
}

EFI_STATUS AssignQuestionValue(FormSetRecord& formSet, StatementRecord& question,
                               const HiiValue& value) {
  if (question.HoldsText() && value.type == EFI_IFR_TYPE_STRING) {
    const EFI_STRING_ID id = value.value.string;
    if (id == question.valueText.Id())
      return PublishText(question);
    const SecretString text = id != 0 ? TRY(GetToken(id, formSet.hiiHandle)) : String{};
    return SetQuestionText(question, text);
  }

  if (value.type == EFI_IFR_TYPE_BUFFER && !question.bufferValue.empty()) {
    const MutableByteSpan stored = StoredBytes(question);
    const size_t length = std::min<size_t>(value.bufferLen, stored.size());
    if (value.buffer != stored.data())
      std::fill(std::copy_n(value.buffer, length, stored.begin()), stored.end(), 0);
  }
  question.hiiValue.type = value.type;
  question.hiiValue.value = value.value;
  return PublishText(question);
}

Result<String> QuestionRequest(const StatementRecord& question) {
  const ConfigElement element = QuestionElement(question);
  const StringView header = question.storage->configHdr;
  // Room for the element from the start, so that appending it moves nothing.
  String request;
  TRY(request.Reserve(header.size() + element.Length()));
  TRY(request.Append(header));
  TRY(element.AppendTo(request));
  return request;
}

Result<StringView> FindQuestionValueText(const StatementRecord& question, StringView response) {
  const ConfigElement wanted = QuestionElement(question);
  auto reader = question.storage->ElementsOf(response);
  while (const auto element = reader.Next()) {
    if (element->SameItem(wanted) && element->value)
      return *element->value;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS ParseQuestionValue(StatementRecord& question, StringView digits) {
  TRY(ParseValueText(question, digits));
  return PublishText(question);
}

Result<SavedValue> SavedValue::Of(const StatementRecord& question) {
  SavedValue saved;
  saved.value_ = question.hiiValue;
  saved.buffer_ = TRY(question.bufferValue.Clone());
  return saved;
}

SavedValue::~SavedValue() { buffer_.Wipe(); }

bool SavedValue::Equals(const StatementRecord& question) const {
  if (!question.HoldsText())
    return Equal(ValueBytes(value_), ValueBytes(question.hiiValue)) &&
           buffer_ == question.bufferValue;
  return QuestionText(question) == ViewOf(reinterpret_cast<const char16_t*>(buffer_.data()),
                                          buffer_.size() / sizeof(char16_t));
}

void SavedValue::Restore(StatementRecord& question) const {
  const bool differed = !Equals(question);
  question.hiiValue = value_;
  std::ranges::copy(buffer_, question.bufferValue.begin());
  if (differed)
    (void)PublishText(question);
}

StatementRecord* IdToQuestion(FormSetRecord& formSet, const FormRecord* form,
                              EFI_QUESTION_ID questionId) {
  StatementRecord* question = FindQuestion(formSet, form, questionId);
  if (question && question->form != form && question->storage &&
      question->storage->type == StorageType::EfiVariable)
    (void)GetQuestionValue(formSet, *question->form, *question, ValueSource::Driver);
  return question;
}

}  // namespace qyx::browser
