#include "formbrowser/expressions/evaluation.h"

#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluator.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

// Far more than any real expression needs, and few enough for the stack and the user's patience.
constexpr size_t DeepestNesting = 16;
constexpr size_t MostSteps = 10'000;
constexpr size_t LongestString = UINT16_MAX / sizeof(char16_t);

constexpr size_t StackGrowth = 256;

}  // namespace

Evaluation::Evaluation(FormSetRecord& owner, FormRecord* enclosingForm)
    : formSet(owner),
      form(enclosingForm),
      state_(Browser().evaluation),
      stackBase_(state_.stack.size()),
      stringBase_(state_.strings.size()) {
  if (state_.depth++ == 0)
    state_.stepsLeft = MostSteps;
}

Evaluation::~Evaluation() {
  state_.stack.Truncate(stackBase_);
  state_.strings.Truncate(stringBase_);
  --state_.depth;
}

EFI_STATUS Evaluation::Spend(size_t steps) {
  if (state_.depth > DeepestNesting || steps > state_.stepsLeft)
    return EFI_INVALID_PARAMETER;
  state_.stepsLeft -= steps;
  return EFI_SUCCESS;
}

EFI_STATUS Evaluation::Push(OwnedValue value) {
  TRY(state_.stack.Reserve(AlignUp(state_.stack.size() + 1, StackGrowth)));
  return state_.stack.Append(std::move(value));
}

Result<OwnedValue> Evaluation::Pop() {
  if (IsStackEmpty())
    return EFI_ACCESS_DENIED;
  return state_.stack.TakeLast();
}

Result<SecretString> TextOfString(EFI_STRING_ID id, EFI_HII_HANDLE handle) {
  auto text = GetToken(id, handle);
  if (!text)
    return EFI_NOT_FOUND;
  return SecretString{*std::move(text)};
}

Result<SecretString> Evaluation::TextOf(const HiiValue& value) const {
  return TextOfString(value.value.string, formSet.hiiHandle);
}

Result<OwnedValue> Evaluation::MakeString(StringView text) {
  if (text.size() > LongestString)
    return EFI_BAD_BUFFER_SIZE;
  TRY(state_.strings.Append(TRY(NewTempString(text, formSet.hiiHandle))));
  return MakeStringId(state_.strings.back().Id());
}

Result<OwnedValue> Evaluation::MakeSecretString(StringView text) {
  readSecret_ = true;
  return MakeString(text);
}

TempString Evaluation::TakeString(const HiiValue& value) {
  for (TempString& string : std::span{state_.strings}.subspan(stringBase_)) {
    if (IsString(value) && string.Id() == value.value.string)
      return std::move(string);
  }
  return {};
}

Result<OwnedValue> Evaluation::EvaluateNested(ExpressionRecord& expression) {
  TempString secret = TRY(EvaluateForText(formSet, form, expression));
  readSecret_ |= secret.Id() != 0;
  // A second use of the same rule must not take the string away from the first.
  TempString& text = secret.Id() != 0 ? secret : expression.resultText;
  if (text.Id() != 0)
    TRY(state_.strings.Append(std::move(text)));
  return OwnedValue::CopyOf(*expression.result);
}

Result<EFI_UNICODE_COLLATION_PROTOCOL*> Evaluation::Collation() {
  if (!state_.collation)
    state_.collation = TRY(LocateProtocol<EFI_UNICODE_COLLATION_PROTOCOL>());
  return state_.collation;
}

Result<SecretString> Evaluation::UpperCaseTextOf(const HiiValue& value) {
  auto* collation = TRY(Collation());
  SecretString text = TRY(TextOf(value));
  if (!text.empty())
    collation->StrUpr(collation, text.data());
  return text;
}

}  // namespace qyx::browser
