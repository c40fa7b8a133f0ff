#include "formbrowser/model/expression_parser.h"

#include "formbrowser/model/lookup.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {
namespace {

constexpr uint16_t SupportedIfrVersion = 0x0270;

// Maps are copied, evaluated and freed by recursion, on the firmware's small stack.
constexpr size_t DeepestMap = 8;

struct OpcodeRange {
  uint8_t first;
  uint8_t last;
};

constexpr OpcodeRange ExpressionOpcodes[] = {
    {EFI_IFR_EQ_ID_VAL_OP, EFI_IFR_NOT_OP},     {EFI_IFR_TO_LOWER_OP, EFI_IFR_MAP_OP},
    {EFI_IFR_VERSION_OP, EFI_IFR_VERSION_OP},   {EFI_IFR_MATCH_OP, EFI_IFR_SET_OP},
    {EFI_IFR_EQUAL_OP, EFI_IFR_SPAN_OP},        {EFI_IFR_CATENATE_OP, EFI_IFR_CATENATE_OP},
    {EFI_IFR_SECURITY_OP, EFI_IFR_SECURITY_OP},
};

// The value of a constant. For any other opcode, zero.
Result<HiiValue> ReadConstant(const IfrOpcode& opcode) {
  switch (opcode.Code()) {
    case EFI_IFR_UINT8_OP:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_8, TRY(opcode.As<EFI_IFR_UINT8>()).Value);
    case EFI_IFR_UINT16_OP:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_16, TRY(opcode.As<EFI_IFR_UINT16>()).Value);
    case EFI_IFR_UINT32_OP:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_32, TRY(opcode.As<EFI_IFR_UINT32>()).Value);
    case EFI_IFR_UINT64_OP:
      return MakeUint64(TRY(opcode.As<EFI_IFR_UINT64>()).Value);
    case EFI_IFR_TRUE_OP:
      return MakeBoolean(true);
    case EFI_IFR_FALSE_OP:
      return MakeBoolean(false);
    case EFI_IFR_ONE_OP:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_8, 1);
    case EFI_IFR_ONES_OP:
      return MakeUint64(UINT64_MAX);
    case EFI_IFR_UNDEFINED_OP:
      return MakeUndefined();
    case EFI_IFR_VERSION_OP:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_16, SupportedIfrVersion);
    case EFI_IFR_STRING_REF1_OP:
      return MakeStringId(TRY(opcode.As<EFI_IFR_STRING_REF1>()).StringId);
    case EFI_IFR_EQ_ID_VAL_OP:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_16, TRY(opcode.As<EFI_IFR_EQ_ID_VAL>()).Value);
    default:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_8, 0);
  }
}

EFI_STATUS ReadValueList(const IfrOpcode& opcode, ExpressionOpcode& parsed) {
  const auto op = TRY(opcode.As<EFI_IFR_EQ_ID_VAL_LIST>());
  parsed.questionId = op.QuestionId;
  ByteReader values{opcode.From(sizeof op)};
  for (size_t i = 0; i < op.ListLength; ++i)
    TRY(parsed.valueList.Append(TRY(values.Read<uint16_t>())));
  return EFI_SUCCESS;
}

EFI_STATUS ReadStorageAccess(const IfrOpcode& opcode, FormSetRecord& formSet,
                             ExpressionOpcode& parsed) {
  const auto op = TRY(opcode.As<EFI_IFR_GET>());
  parsed.varStoreInfo = op.VarStoreInfo.VarOffset;
  parsed.valueType = op.VarStoreType;
  parsed.valueWidth = static_cast<uint8_t>(StoredWidth(op.VarStoreType));
  if (parsed.valueWidth == 0)
    return EFI_INVALID_PARAMETER;
  if (op.VarStoreId == 0)
    return EFI_SUCCESS;

  const FormSetStorage* reference = FindStorageReference(formSet, op.VarStoreId);
  if (!reference)
    return EFI_INVALID_PARAMETER;
  parsed.varStorage = reference->storage;
  if (parsed.varStorage->IsBlock())
    return EFI_SUCCESS;
  auto name = GetHiiString(formSet.hiiHandle, op.VarStoreInfo.VarName);
  if (!name)
    return EFI_INVALID_PARAMETER;
  parsed.valueName = *std::move(name);
  return EFI_SUCCESS;
}

}  // namespace

bool IsVendorExpressionOpcode(const IfrOpcode& opcode) {
  if (opcode.Code() != EFI_IFR_GUID_OP)
    return false;
  const auto op = opcode.As<VendorIfrHeader>();
  return op && op->header.Guid == VendorIfrGuid && op->type == VendorIfrType::PcdOperand &&
         op->reserved == 0;
}

bool IsExpressionOpcode(const IfrOpcode& opcode) {
  auto holdsIt = [code = opcode.Code()](OpcodeRange range) {
    return code >= range.first && code <= range.last;
  };
  return std::ranges::any_of(ExpressionOpcodes, holdsIt) || IsVendorExpressionOpcode(opcode);
}

Result<ExpressionOpcode> ParseExpressionOpcode(const IfrOpcode& opcode, FormSetRecord& formSet,
                                               const StatementRecord* thisQuestion) {
  ExpressionOpcode parsed;
  parsed.operand = opcode.Code();
  parsed.value = TRY(ReadConstant(opcode));

  switch (opcode.Code()) {
    case EFI_IFR_EQ_ID_VAL_OP:
    case EFI_IFR_QUESTION_REF1_OP:
      parsed.questionId = TRY(opcode.As<EFI_IFR_QUESTION_REF1>()).QuestionId;
      break;
    case EFI_IFR_EQ_ID_ID_OP:
      parsed.questionId = TRY(opcode.As<EFI_IFR_EQ_ID_ID>()).QuestionId1;
      parsed.questionId2 = TRY(opcode.As<EFI_IFR_EQ_ID_ID>()).QuestionId2;
      break;
    case EFI_IFR_EQ_ID_VAL_LIST_OP:
      TRY(ReadValueList(opcode, parsed));
      break;
    case EFI_IFR_THIS_OP:
      parsed.questionId = thisQuestion ? thisQuestion->questionId : 0;
      break;
    case EFI_IFR_QUESTION_REF3_OP:
      if (opcode.Holds<EFI_IFR_QUESTION_REF3_2>())
        parsed.devicePath = opcode.As<EFI_IFR_QUESTION_REF3_2>()->DevicePath;
      if (opcode.Holds<EFI_IFR_QUESTION_REF3_3>())
        parsed.guid = opcode.As<EFI_IFR_QUESTION_REF3_3>()->Guid;
      break;
    case EFI_IFR_GET_OP:
    case EFI_IFR_SET_OP:
      TRY(ReadStorageAccess(opcode, formSet, parsed));
      break;
    case EFI_IFR_RULE_REF_OP:
      parsed.ruleId = TRY(opcode.As<EFI_IFR_RULE_REF>()).RuleId;
      break;
    case EFI_IFR_TO_STRING_OP:
    case EFI_IFR_FIND_OP:
      parsed.format = TRY(opcode.As<EFI_IFR_FIND>()).Format;
      break;
    case EFI_IFR_SPAN_OP:
      parsed.flags = TRY(opcode.As<EFI_IFR_SPAN>()).Flags;
      break;
    case EFI_IFR_SECURITY_OP:
    case EFI_IFR_MATCH2_OP:
      parsed.guid = TRY(opcode.As<EFI_IFR_SECURITY>()).Permissions;
      break;
    case EFI_IFR_GUID_OP:
      parsed.isPcdOperand = IsVendorExpressionOpcode(opcode);
      if (parsed.isPcdOperand) {
        parsed.guid = TRY(opcode.As<VendorIfrPcdOperand>()).tokenSpace;
        parsed.pcdToken = TRY(opcode.As<VendorIfrPcdOperand>()).token;
      }
      break;
    default:
      break;
  }
  return parsed;
}

Result<ExpressionRecord*> ExpressionBuilder::Add(ExpressionOpcode opcode, bool opensScope) {
  const bool opensMap = opensScope && opcode.operand == EFI_IFR_MAP_OP;
  if (!current_ && !mapOwners_.empty()) {
    Expressions& members = mapOwners_.back()->opcodes.back().mapExpressions;
    current_ = TRY(CreateExpression(members, ExpressionType::Value, nullptr));
  }
  if (opensMap && (!current_ || mapOwners_.size() == DeepestMap))
    return EFI_INVALID_PARAMETER;
  if (!current_)
    return nullptr;

  TRY(current_->opcodes.Append(std::move(opcode)));
  if (opensMap)
    TRY(mapOwners_.Append(std::exchange(current_, nullptr)));
  else if (!opensScope && current_->opcodes.size() == 1)
    return std::exchange(current_, nullptr);
  return nullptr;
}

ExpressionRecord* ExpressionBuilder::CloseScope(uint8_t operand) {
  if (operand != EFI_IFR_MAP_OP)
    return std::exchange(current_, nullptr);
  current_ = mapOwners_.TakeLast();
  return nullptr;
}

}  // namespace qyx::browser
