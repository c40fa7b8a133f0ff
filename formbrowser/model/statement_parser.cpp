#include "formbrowser/model/statement_parser.h"

#include "formbrowser/model/lookup.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {
namespace {

struct StatementOpcode {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_STATEMENT_HEADER statement;
} PACKED;

struct QuestionOpcode {
  EFI_IFR_OP_HEADER header;
  EFI_IFR_QUESTION_HEADER question;
} PACKED;

// A question that cannot be tied to its storage counts as one that could not be created.
EFI_STATUS ReadQuestionHeader(const IfrOpcode& opcode, FormSetRecord& formSet,
                              StatementRecord& question) {
  const EFI_IFR_QUESTION_HEADER header = TRY(opcode.As<QuestionOpcode>()).question;
  question.questionId = header.QuestionId;
  question.varStoreId = header.VarStoreId;
  question.varStoreInfo = header.VarStoreInfo.VarOffset;
  question.questionFlags = header.Flags;
  if (header.VarStoreId == 0)
    return EFI_SUCCESS;

  const FormSetStorage* reference = FindStorageReference(formSet, header.VarStoreId);
  if (!reference)
    return EFI_OUT_OF_RESOURCES;
  question.storage = reference->storage;
  if (question.storage->IsBlock())
    return EFI_SUCCESS;

  auto name = GetHiiString(formSet.hiiHandle, header.VarStoreInfo.VarName);
  if (!name)
    return EFI_OUT_OF_RESOURCES;
  question.variableName = *std::move(name);
  if (question.storage->type == StorageType::NameValue)
    TRY(question.storage->AddName(question.variableName));
  return EFI_SUCCESS;
}

void SetValueType(StatementRecord& question, uint8_t type) {
  question.hiiValue.type = type;
  question.storageWidth = static_cast<uint16_t>(StoredWidth(type));
}

EFI_STATUS ReadNumeric(const IfrOpcode& opcode, StatementRecord& question) {
  constexpr size_t RangeOffset = offsetof(EFI_IFR_NUMERIC, data);
  question.flags = TRY(opcode.As<EFI_IFR_NUMERIC>(RangeOffset)).Flags;
  // The size flags have the numbers of the value types.
  const uint8_t type = question.flags & EFI_IFR_NUMERIC_SIZE;
  SetValueType(question, type);

  const ByteSpan range = TRY(Slice(opcode.Bytes(), RangeOffset, 3 * StoredWidth(type)));
  question.minimum = GetArrayData(range, type, 0);
  question.maximum = GetArrayData(range, type, 1);
  question.step = GetArrayData(range, type, 2);
  return EFI_SUCCESS;
}

EFI_STATUS SetTextLength(FormSetRecord& formSet, StatementRecord& question, uint16_t minimum,
                         uint16_t maximum) {
  if (maximum > UINT16_MAX / sizeof(char16_t))
    return EFI_INVALID_PARAMETER;
  question.minimum = minimum;
  question.maximum = maximum;
  question.storageWidth = maximum * sizeof(char16_t);
  return CreateValueBuffer(formSet, question);
}

EFI_STATUS ReadDateOrTime(const IfrOpcode& opcode, StatementRecord& question) {
  question.flags = TRY(opcode.As<EFI_IFR_DATE>()).Flags;
  SetValueType(question, opcode.Code() == EFI_IFR_DATE_OP ? EFI_IFR_TYPE_DATE : EFI_IFR_TYPE_TIME);
  const uint8_t place = question.flags & EFI_QF_DATE_STORAGE;
  if (place == QF_DATE_STORAGE_TIME || place == QF_DATE_STORAGE_WAKEUP) {
    question.storage = nullptr;
    question.storageWidth = 0;
  }
  return EFI_SUCCESS;
}

// The opcode comes in five lengths, each with one more part of the target.
void ReadGotoTarget(const IfrOpcode& opcode, StatementRecord& question) {
  SetValueType(question, EFI_IFR_TYPE_REF);
  EFI_HII_REF& target = question.hiiValue.value.ref;
  if (const auto op = opcode.As<EFI_IFR_REF>())
    target.FormId = op->FormId;
  if (const auto op = opcode.As<EFI_IFR_REF2>())
    target.QuestionId = op->QuestionId;
  if (const auto op = opcode.As<EFI_IFR_REF3>())
    target.FormSetGuid = op->FormSetId;
  if (const auto op = opcode.As<EFI_IFR_REF4>())
    target.DevicePath = op->DevicePath;
}

EFI_STATUS ReadQuestion(const IfrOpcode& opcode, FormSetRecord& formSet,
                        StatementRecord& question) {
  TRY(ReadQuestionHeader(opcode, formSet, question));
  switch (opcode.Code()) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      TRY(ReadNumeric(opcode, question));
      break;
    case EFI_IFR_CHECKBOX_OP:
      question.flags = TRY(opcode.As<EFI_IFR_CHECKBOX>()).Flags;
      SetValueType(question, EFI_IFR_TYPE_BOOLEAN);
      break;
    case EFI_IFR_PASSWORD_OP: {
      const auto op = TRY(opcode.As<EFI_IFR_PASSWORD>());
      TRY(SetTextLength(formSet, question, op.MinSize, op.MaxSize));
      break;
    }
    case EFI_IFR_STRING_OP: {
      const auto op = TRY(opcode.As<EFI_IFR_STRING>());
      question.flags = op.Flags;
      TRY(SetTextLength(formSet, question, op.MinSize, op.MaxSize));
      break;
    }
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
      TRY(ReadDateOrTime(opcode, question));
      break;
    case EFI_IFR_REF_OP:
      ReadGotoTarget(opcode, question);
      break;
    case EFI_IFR_ORDERED_LIST_OP: {
      const auto op = TRY(opcode.As<EFI_IFR_ORDERED_LIST>());
      question.maxContainers = op.MaxContainers;
      question.flags = op.Flags;
      question.hiiValue.type = EFI_IFR_TYPE_BUFFER;
      return EFI_SUCCESS;  // Its first option will tell its width.
    }
    default:
      question.hiiValue.type = EFI_IFR_TYPE_ACTION;
      question.questionConfig = opcode.As<EFI_IFR_ACTION>().ValueOr({}).QuestionConfig;
      return EFI_SUCCESS;
  }
  return AppendQuestionRequest(formSet, question, question.form);
}

// The value that ends an option or a default.
Result<HiiValue> ReadPlainValue(uint8_t type, ByteSpan bytes) {
  HiiValue value = MakeNumber(type, 0);
  TRY(WriteBytesAt(ValueBytes(value), 0, bytes));
  ExtendValueToU64(value);
  return value;
}

EFI_STATUS GiveListItsBuffer(FormSetRecord& formSet, StatementRecord& list, uint8_t optionType) {
  list.valueType = optionType <= EFI_IFR_TYPE_NUM_SIZE_64 ? optionType : EFI_IFR_TYPE_NUM_SIZE_8;
  list.storageWidth = static_cast<uint16_t>(list.maxContainers * StoredWidth(list.valueType));
  TRY(CreateValueBuffer(formSet, list));
  return AppendQuestionRequest(formSet, list, list.form);
}

}  // namespace

// Asked of every opcode of every parse: a switch is one test, where a list would be a dozen.
bool IsStatementOpcode(uint8_t code) {
  switch (code) {
    case EFI_IFR_SUBTITLE_OP:
    case EFI_IFR_TEXT_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_REF_OP:
      return true;
    default:
      return false;
  }
}

Result<StatementRecord*> CreateStatement(const IfrOpcode& opcode, FormSetRecord& formSet,
                                         FormRecord* form) {
  const EFI_IFR_STATEMENT_HEADER header = TRY(opcode.As<StatementOpcode>()).statement;
  auto statement = TRY(AllocStatement(formSet));
  statement->operand = opcode.Code();
  statement->opCode = opcode.Header();
  statement->prompt = header.Prompt;
  statement->help = header.Help;
  if (form)
    return InsertStatement(*form, std::move(statement));
  TRY(formSet.statementsOutsideForms.Append(std::move(statement)));
  return formSet.statementsOutsideForms.back().get();
}

Result<StatementRecord*> ParseStatement(const IfrOpcode& opcode, FormSetRecord& formSet,
                                        FormRecord* form) {
  StatementRecord* statement = TRY(CreateStatement(opcode, formSet, form));
  switch (opcode.Code()) {
    case EFI_IFR_SUBTITLE_OP:
      statement->flags = TRY(opcode.As<EFI_IFR_SUBTITLE>()).Flags;
      break;
    case EFI_IFR_TEXT_OP:
      statement->textTwo = TRY(opcode.As<EFI_IFR_TEXT>()).TextTwo;
      break;
    case EFI_IFR_RESET_BUTTON_OP:
      statement->defaultId = TRY(opcode.As<EFI_IFR_RESET_BUTTON>()).DefaultId;
      break;
    default:
      TRY(ReadQuestion(opcode, formSet, *statement));
      return statement;
  }
  statement->fakeQuestionId = formSet.nextFakeQuestionId++;
  return statement;
}

Result<StatementRecord*> CreateImportPlaceholder(const IfrOpcode& opcode, FormRecord& form) {
  const auto op = TRY(opcode.As<VendorIfrImport>(offsetof(VendorIfrImport, sourceFormSetGuid)));
  auto placeholder = TRY(Make<ImportPlaceholder>());
  placeholder->opCode.Header = {EFI_IFR_SUBTITLE_OP, sizeof(EFI_IFR_SUBTITLE), opcode.OpensScope()};

  ImportEntry& entry = placeholder->entry;
  entry.flags = op.flags;
  entry.targetFormId = form.formId;
  if ((op.flags & VendorIfrImport::CurrentStatement) != 0) {
    entry.flags |= ImportEntry::ByQuestionId;
    entry.targetQuestionId = ImportEntry::AnyFreeId;
  } else if (opcode.Holds<VendorIfrImport>()) {
    entry.sourceFormSetGuid = op.sourceFormSetGuid;
    entry.sourceFormId = op.sourceFormId;
    entry.sourceQuestionId = op.sourceQuestionId;
    entry.targetQuestionId = op.targetQuestionId;
  } else {
    return EFI_INVALID_PARAMETER;
  }

  const IfrOpcode subtitle{BytesOf(placeholder->opCode)};
  StatementRecord* statement = TRY(CreateStatement(subtitle, *form.formSet, &form));
  statement->placeholder = std::move(placeholder);
  return statement;
}

Result<QuestionOption*> ParseOption(const IfrOpcode& opcode, FormSetRecord& formSet,
                                    StatementRecord& question) {
  constexpr size_t ValueOffset = offsetof(EFI_IFR_ONE_OF_OPTION, Value);
  const auto op = TRY(opcode.As<EFI_IFR_ONE_OF_OPTION>(ValueOffset));
  const bool isList = question.operand == EFI_IFR_ORDERED_LIST_OP;
  if (isList && (op.Flags & (EFI_IFR_OPTION_DEFAULT | EFI_IFR_OPTION_DEFAULT_MFG)) != 0) {
    const EFI_DEFAULT_ID id = (op.Flags & EFI_IFR_OPTION_DEFAULT) != 0
                                  ? EFI_HII_DEFAULT_CLASS_STANDARD
                                  : EFI_HII_DEFAULT_CLASS_MANUFACTURING;
    TRY(question.defaults.Append({id, TRY(OwnedValue::FromBytes(opcode.From(ValueOffset)))}));
    return nullptr;
  }

  auto option = TRY(Make<QuestionOption>());
  option->opCode = opcode.Header();
  option->text = op.Option;
  option->flags = op.Flags;
  option->value = TRY(ReadPlainValue(op.Type, opcode.From(ValueOffset)));
  if (isList && question.options.empty())
    TRY(GiveListItsBuffer(formSet, question, op.Type));
  TRY(question.options.Append(std::move(option)));
  return question.options.back().get();
}

EFI_STATUS ParseDefault(const IfrOpcode& opcode, StatementRecord& question) {
  const auto op = TRY(opcode.As<EFI_IFR_DEFAULT_2>());
  const ByteSpan bytes = opcode.From(sizeof op);
  QuestionDefault record{.defaultId = op.DefaultId};
  if (op.Type == EFI_IFR_TYPE_BUFFER)
    record.value = TRY(OwnedValue::FromBytes(bytes));
  else
    record.value = TRY(ReadPlainValue(op.Type, bytes));
  return question.defaults.Append(std::move(record));
}

}  // namespace qyx::browser
