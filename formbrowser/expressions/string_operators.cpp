// The operators on strings and buffers, and the conversions.
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/expressions/evaluator.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/print.h"

namespace qyx::browser {
namespace {

// With the terminator.
constexpr size_t ToStringCapacity = 38;

// The operands of FIND, SPAN and TOKEN.
struct Search {
  bool IsWellTyped() const {
    return IsString(*subject) && IsString(*pattern) && IsInteger(*number);
  }

  OwnedValue number;
  OwnedValue pattern;
  OwnedValue subject;
};

Result<Search> PopSearch(Evaluation& evaluation) {
  Search search;
  search.number = TRY(evaluation.Pop());
  search.pattern = TRY(evaluation.Pop());
  search.subject = TRY(evaluation.Pop());
  return search;
}

// `ranges` holds pairs of a first and a last character. A character matches the set when one
// pair holds it, so a scan for the first character that does not match stops only outside all
// of them (UEFI's FIRST_NON_MATCHING); a scan for the first match stops inside any one.
bool StopsSpan(char16_t character, StringView ranges, bool stopsInside) {
  bool inSet = false;
  for (; ranges.size() >= 2 && !inSet; ranges.remove_prefix(2))
    inSet = character >= ranges[0] && character <= ranges[1];
  return inSet == stopsInside;
}

Result<OwnedValue> NumberToString(Evaluation& evaluation, uint64_t number, uint8_t format) {
  char16_t text[ToStringCapacity];
  switch (format) {
    case EFI_IFR_STRING_UNSIGNED_DEC:
    case EFI_IFR_STRING_SIGNED_DEC:
      return evaluation.MakeString(FormatTo(text, u"%d", static_cast<int64_t>(number)));
    case EFI_IFR_STRING_LOWERCASE_HEX:
    case EFI_IFR_STRING_UPPERCASE_HEX:
      // The firmware's print formats know upper-case digits only.
      return evaluation.MakeString(FormatTo(text, u"%x", number));
    default:
      return MakeUndefined();
  }
}

Result<OwnedValue> BufferToString(Evaluation& evaluation, ByteSpan bytes, uint8_t format) {
  const uint8_t characterType =
      format == EFI_IFR_STRING_ASCII ? EFI_IFR_TYPE_NUM_SIZE_8 : EFI_IFR_TYPE_NUM_SIZE_16;
  char16_t text[ToStringCapacity - 1];
  for (size_t i = 0; i < std::size(text); ++i)
    text[i] = static_cast<char16_t>(GetArrayData(bytes, characterType, i));
  return evaluation.MakeString(ViewOf(text, std::size(text)));
}

}  // namespace

Result<OwnedValue> IfrCatenate(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue last = TRY(evaluation.Pop());
  const OwnedValue first = TRY(evaluation.Pop());
  // Buffers are joined the other way round.
  if (IsBuffer(*first) && IsBuffer(*last))
    return OwnedValue::FromBytes(last.Bytes(), first.Bytes());
  if (!IsString(*first) || !IsString(*last))
    return MakeUndefined();
  const SecretString head = TRY(evaluation.TextOf(*first));
  const SecretString tail = TRY(evaluation.TextOf(*last));
  const SecretString text = TRY(Format(u"%s%s", head, tail));
  return evaluation.MakeString(text);
}

Result<OwnedValue> IfrChangeCase(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue value = TRY(evaluation.Pop());
  if (!IsString(*value))
    return MakeUndefined();
  auto* collation = TRY(evaluation.Collation());
  SecretString text = TRY(evaluation.TextOf(*value));
  const auto change = opcode.operand == EFI_IFR_TO_LOWER_OP ? collation->StrLwr : collation->StrUpr;
  if (!text.empty())
    change(collation, text.data());
  return evaluation.MakeString(text);
}

Result<OwnedValue> IfrFind(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  if (opcode.format > EFI_IFR_FF_CASE_INSENSITIVE)
    return EFI_INVALID_PARAMETER;
  const Search search = TRY(PopSearch(evaluation));
  if (!search.IsWellTyped())
    return MakeUndefined();
  auto textOf = [&](const HiiValue& value) {
    return opcode.format == EFI_IFR_FF_CASE_INSENSITIVE ? evaluation.UpperCaseTextOf(value)
                                                        : evaluation.TextOf(value);
  };
  const SecretString subject = TRY(textOf(*search.subject));
  const SecretString pattern = TRY(textOf(*search.pattern));
  const uint64_t start = HiiValueToUint64(*search.number);
  static_assert(StringView::npos == UINT64_MAX);
  return MakeUint64(start < subject.size() ? subject.View().find(pattern, start) : UINT64_MAX);
}

Result<OwnedValue> IfrLength(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue value = TRY(evaluation.Pop());
  if (!IsString(*value))
    return IsBuffer(*value) ? MakeUint64(value->bufferLen) : MakeUndefined();
  const auto text = evaluation.TextOf(*value);
  if (!text)
    return EFI_INVALID_PARAMETER;
  return MakeUint64(text->size());
}

Result<OwnedValue> IfrMatch(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue subject = TRY(evaluation.Pop());
  const OwnedValue pattern = TRY(evaluation.Pop());
  if (!IsString(*subject) || !IsString(*pattern))
    return MakeUndefined();
  auto* collation = TRY(evaluation.Collation());
  const SecretString subjectText = TRY(evaluation.TextOf(*subject));
  const SecretString patternText = TRY(evaluation.TextOf(*pattern));
  return MakeBoolean(
      collation->MetaiMatch(collation, subjectText.CString(), patternText.CString()));
}

Result<OwnedValue> IfrMid(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue lengthValue = TRY(evaluation.Pop());
  const OwnedValue startValue = TRY(evaluation.Pop());
  const OwnedValue subject = TRY(evaluation.Pop());
  if (!IsInteger(*lengthValue) || !IsInteger(*startValue))
    return MakeUndefined();
  const size_t length = HiiValueToUint64(*lengthValue);
  const size_t start = HiiValueToUint64(*startValue);

  if (IsBuffer(*subject)) {
    const ByteSpan rest = subject.Bytes().subspan(std::min(start, subject.Bytes().size()));
    return OwnedValue::FromBytes(rest.first(std::min(length, rest.size())));
  }
  if (!IsString(*subject))
    return MakeUndefined();
  const SecretString text = TRY(evaluation.TextOf(*subject));
  return evaluation.MakeString(text.View().substr(std::min(start, text.size()), length));
}

Result<OwnedValue> IfrSpan(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const Search search = TRY(PopSearch(evaluation));
  if (!search.IsWellTyped())
    return MakeUndefined();
  const SecretString subject = TRY(evaluation.TextOf(*search.subject));
  const SecretString ranges = TRY(evaluation.TextOf(*search.pattern));
  uint64_t position = HiiValueToUint64(*search.number);
  if (position >= subject.size())
    return MakeUndefined();
  const bool stopsInside = opcode.flags == EFI_IFR_FLAGS_FIRST_MATCHING;
  while (position < subject.size() && !StopsSpan(subject[position], ranges, stopsInside))
    ++position;
  return MakeUint64(position);
}

Result<OwnedValue> IfrStringRef2(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue number = TRY(evaluation.Pop());
  if (!IsInteger(*number) || HiiValueToUint64(*number) > UINT16_MAX)
    return MakeUndefined();
  const auto id = static_cast<EFI_STRING_ID>(HiiValueToUint64(*number));
  if (!GetHiiString(evaluation.formSet.hiiHandle, id))
    return evaluation.MakeString(u"");
  return MakeStringId(id);
}

Result<OwnedValue> IfrToBoolean(Evaluation& evaluation, const ExpressionOpcode&) {
  OwnedValue value = TRY(evaluation.Pop());
  if (IsNumeric(*value))
    return MakeBoolean(HiiValueToUint64(*value) != 0);
  if (IsBuffer(*value))
    return MakeBoolean(std::ranges::any_of(value.Bytes(), [](uint8_t byte) { return byte != 0; }));
  if (!IsString(*value))
    return value;
  const auto text = evaluation.UpperCaseTextOf(*value);
  if (!text)
    return EFI_INVALID_PARAMETER;
  return *text == u"TRUE" || *text == u"FALSE" ? MakeBoolean(*text == u"TRUE") : MakeUndefined();
}

Result<OwnedValue> IfrToken(Evaluation& evaluation, const ExpressionOpcode&) {
  const Search search = TRY(PopSearch(evaluation));
  if (!search.IsWellTyped())
    return MakeUndefined();
  const SecretString subject = TRY(evaluation.TextOf(*search.subject));
  const SecretString delimiter = TRY(evaluation.TextOf(*search.pattern));
  StringView rest = subject;
  for (uint64_t toSkip = HiiValueToUint64(*search.number); toSkip > 0; --toSkip) {
    const size_t at = rest.find(delimiter);
    if (at == StringView::npos || delimiter.empty())
      return evaluation.MakeString(u"");
    rest.remove_prefix(at + delimiter.size());
  }
  return evaluation.MakeString(rest.substr(0, rest.find(delimiter)));
}

Result<OwnedValue> IfrToString(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  OwnedValue value = TRY(evaluation.Pop());
  if (IsInteger(*value))
    return NumberToString(evaluation, HiiValueToUint64(*value), opcode.format);
  if (IsBoolean(*value))
    return evaluation.MakeString(IsTrue(*value) ? u"True" : u"False");
  if (IsBuffer(*value))
    return BufferToString(evaluation, value.Bytes(), opcode.format);
  if (IsString(*value))
    return value;
  return MakeUndefined();
}

Result<OwnedValue> IfrToUint(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue value = TRY(evaluation.Pop());
  if (IsNumeric(*value))
    return MakeUint64(HiiValueToUint64(*value));
  if (IsString(*value)) {
    const SecretString text = TRY(evaluation.UpperCaseTextOf(*value));
    return MakeUint64(text.View().contains(u"0X") ? ParseHex(text) : ParseDecimal(text));
  }
  uint64_t number = 0;
  if (!IsBuffer(*value) || Failed(WriteBytesAt(MutableBytesOf(number), 0, value.Bytes())))
    return MakeUndefined();
  return MakeUint64(number);
}

}  // namespace qyx::browser
