#include "formbrowser/browsing/form_checks.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_loop.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/values/new_value.h"
#include "platform/runtime/print.h"

namespace qyx::browser {
namespace {

// Only the options that are not suppressed have a record.
using Options = std::span<const OptionDisplayRecord>;

struct Mismatch {
  std::optional<uint64_t> strayValue;  // Nothing if an option is only missing from a list.
  ReceivedValue correction;
};

EFI_STATUS ShowFault(const TextList& lines) {
  BrowserEvents().queue.DrainDisplayEvents();
  return ShowMessageDialog(DialogFlag::Message, nullptr, lines, MessageButtons::Ok);
}

EFI_STATUS ShowMismatch(const StatementRecord& question, const Mismatch& mismatch) {
  TextList lines = TRY(TextList::Of({Text::OptionMismatch}));
  if (mismatch.strayValue) {
    TRY(lines.Append(TRY(
        Format(u"(%s: mismatch value is %d.)", question.display.prompt, *mismatch.strayValue))));
  }
  return ShowFault(lines);
}

// EFI_NOT_FOUND, here and below, says that nothing is wrong.
Result<Mismatch> CheckOneOf(const StatementRecord& question, Options options) {
  if (FindOptionByValue(question, question.hiiValue) != nullptr)
    return EFI_NOT_FOUND;
  return Mismatch{HiiValueToUint64(question.hiiValue), ReceivedValue::Adopt(options[0].hiiValue)};
}

// Appends the options that the list lacks, as far as it has room. Whether there were any.
bool AppendMissingOptions(const StatementRecord& question, Options options, MutableByteSpan list,
                          size_t length) {
  const size_t oldLength = length;
  for (const OptionDisplayRecord& option : options) {
    const uint64_t value = HiiValueToUint64(option.hiiValue);
    if (value == 0 || length == question.maxContainers ||
        FindArrayData(list, question.valueType, value))
      continue;
    SetArrayData(list, question.valueType, length++, value);
    SetArrayData(list, question.valueType, length, 0);
  }
  return length != oldLength;
}

Result<Mismatch> CheckOrderedList(const StatementRecord& question, Options options) {
  auto list = TRY(ReceivedValue::FromBytes(EFI_IFR_TYPE_BUFFER, question.bufferValue));
  size_t length = 0;
  for (; length < question.maxContainers; ++length) {
    const uint64_t element = GetArrayData(list.Buffer(), question.valueType, length);
    if (element == 0)
      break;
    if (FindOptionByValue(question, MakeUint64(element)) == nullptr) {
      std::ranges::fill(list.Buffer(), 0);
      AppendMissingOptions(question, options, list.Buffer(), 0);
      return Mismatch{element, std::move(list)};
    }
  }
  if (!AppendMissingOptions(question, options, list.Buffer(), length))
    return EFI_NOT_FOUND;
  return Mismatch{std::nullopt, std::move(list)};
}

Result<Mismatch> CheckQuestionOptions(const StatementRecord& question) {
  const Options options{question.display.options, question.display.optionCount};
  if (options.empty() || LastVisibility(question.conditions) >= Visibility::Suppressed)
    return EFI_NOT_FOUND;
  if (question.operand == EFI_IFR_ONE_OF_OP)
    return CheckOneOf(question, options);
  if (question.operand == EFI_IFR_ORDERED_LIST_OP)
    return CheckOrderedList(question, options);
  return EFI_NOT_FOUND;
}

EFI_STATUS ShowOffsetFault(const StatementRecord& question) {
  TextList lines;
  TRY(lines.Append(TRY(String::From(u"Question variable offset exceeds the varstore size!"))));
  TRY(lines.Append(
      TRY(Format(u"(%s: question variable offset=0x%x, varstore size=0x%x)",
                 question.display.prompt, question.varStoreInfo, question.storage->size))));
  return ShowFault(lines);
}

}  // namespace

std::optional<UserInput> CheckFormOptions(FormRecord& form) {
  // A driver can refuse the correction. Insisting on it would show the message for ever.
  Vector<EFI_QUESTION_ID>& reported = Browser().run.reportedMismatches;
  for (const auto& question : form.statements) {
    auto mismatch = CheckQuestionOptions(*question);
    if (!mismatch) {
      reported.RemoveIf([&](EFI_QUESTION_ID id) { return id == question->questionId; });
    } else if (!reported.Contains(question->questionId) &&
               Succeeded(reported.Append(question->questionId))) {
      (void)ShowMismatch(*question, *mismatch);
      return UserInput{.statement = question.get(), .value = std::move(mismatch->correction)};
    }
  }
  return std::nullopt;
}

void CheckVarOffsets(const FormRecord& form) {
  for (const auto& question : form.statements) {
    const BrowserStorage* storage = question->storage;
    if (storage != nullptr && storage->IsBlock() && question->varStoreInfo >= storage->size)
      (void)ShowOffsetFault(*question);
  }
}

}  // namespace qyx::browser
