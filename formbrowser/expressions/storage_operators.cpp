// GET and SET, which reach into a storage, or into the clock when they name none.
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/model/storage_copies.h"
#include "platform/runtime/variable.h"

namespace qyx::browser {
namespace {

// The part of the clock that an offset into a date or a time names.
Result<MutableByteSpan> ClockField(EFI_TIME& time, const ExpressionOpcode& opcode) {
  if (opcode.valueType == EFI_IFR_TYPE_DATE) {
    switch (opcode.varStoreInfo) {
      case offsetof(EFI_HII_DATE, Year):
        return MutableBytesOf(time.Year);
      case offsetof(EFI_HII_DATE, Month):
        return MutableBytesOf(time.Month);
      case offsetof(EFI_HII_DATE, Day):
        return MutableBytesOf(time.Day);
      default:
        return EFI_INVALID_PARAMETER;
    }
  }
  switch (opcode.varStoreInfo) {
    case offsetof(EFI_HII_TIME, Hour):
      return MutableBytesOf(time.Hour);
    case offsetof(EFI_HII_TIME, Minute):
      return MutableBytesOf(time.Minute);
    case offsetof(EFI_HII_TIME, Second):
      return MutableBytesOf(time.Second);
    default:
      return EFI_INVALID_PARAMETER;
  }
}

Result<EFI_TIME> ReadClock(const ExpressionOpcode& opcode) {
  if (opcode.valueType != EFI_IFR_TYPE_DATE && opcode.valueType != EFI_IFR_TYPE_TIME)
    return EFI_UNSUPPORTED;
  EFI_TIME time{};
  TRY(RuntimeServices().GetTime(&time, nullptr));
  return time;
}

Result<OwnedValue> GetFromClock(const ExpressionOpcode& opcode) {
  EFI_TIME time = TRY(ReadClock(opcode));
  const ByteSpan field = TRY(ClockField(time, opcode));
  const uint8_t type = field.size() == 1 ? EFI_IFR_TYPE_NUM_SIZE_8 : EFI_IFR_TYPE_NUM_SIZE_16;
  return MakeNumber(type, GetArrayData(field, type, 0));
}

EFI_STATUS SetClock(const ExpressionOpcode& opcode, const HiiValue& value) {
  EFI_TIME time = TRY(ReadClock(opcode));
  const MutableByteSpan field = TRY(ClockField(time, opcode));
  std::ranges::copy(ValueBytes(value).first(field.size()), field.begin());
  return RuntimeServices().SetTime(&time);
}

VariableId OpcodeVariable(const ExpressionOpcode& opcode) {
  return {opcode.valueName.CString(), opcode.varStorage->guid};
}

EFI_STATUS SetNamedValue(const ExpressionOpcode& opcode, ByteSpan bytes) {
  String digits;
  TRY(AppendHexNumber(digits, bytes));
  std::ranges::transform(digits, digits.begin(), ToUpper<char16_t>);
  return SetValueByName(*opcode.varStorage, opcode.valueName, digits, ValueSource::EditCopy);
}

}  // namespace

Result<OwnedValue> IfrGet(Evaluation&, const ExpressionOpcode& opcode) {
  if (!opcode.varStorage)
    return GetFromClock(opcode);
  BrowserStorage& storage = *opcode.varStorage;
  HiiValue value = MakeNumber(opcode.valueType, 0);
  const MutableByteSpan bytes = ValueBytes(value).first(opcode.valueWidth);

  if (storage.IsBlock()) {
    const ByteSpan stored = storage.Slice(ValueSource::EditCopy, opcode.varStoreInfo, bytes.size());
    if (stored.empty())
      return MakeUndefined();
    std::ranges::copy(stored, bytes.begin());
  } else if (storage.type == StorageType::EfiVariable) {
    TRY(ReadVariableInto(OpcodeVariable(opcode), bytes));
  } else {
    if (IsString(value))
      return MakeUndefined();
    const StringView digits = TRY(GetValueByName(storage, opcode.valueName, ValueSource::EditCopy));
    if (Failed(ParseHexNumber(digits, bytes)))
      return MakeUndefined();
  }
  return value;
}

Result<OwnedValue> IfrSet(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue value = TRY(evaluation.Pop());
  const ByteSpan bytes = ValueBytes(*value).first(opcode.valueWidth);
  BrowserStorage* storage = opcode.varStorage;

  if (!storage) {
    TRY(SetClock(opcode, *value));
  } else if (storage->IsBlock()) {
    if (!FitsIn(opcode.varStoreInfo, bytes.size(), storage->size))
      return MakeBoolean(false);
    WriteBlock(*storage, ValueSource::EditCopy, opcode.varStoreInfo, bytes);
  } else if (storage->type == StorageType::EfiVariable) {
    TRY(WriteVariable(OpcodeVariable(opcode), storage->attributes, bytes));
  } else {
    if (opcode.valueType == EFI_IFR_TYPE_STRING)
      return MakeBoolean(false);
    TRY(SetNamedValue(opcode, bytes));
  }
  return MakeBoolean(true);
}

}  // namespace qyx::browser
