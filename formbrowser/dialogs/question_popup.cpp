#include "formbrowser/dialogs/question_popup.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_loop.h"
#include "formbrowser/dialogs/password_flow.h"
#include "formbrowser/events/event_state.h"
#include "platform/runtime/print.h"

namespace qyx::browser {
namespace {

using Record = StatementDisplayRecord;

class OptionList {
 public:
  EFI_STATUS Append(const OptionDisplayRecord& option) {
    TRY(texts_.Append(option.text));
    return values_.Append(option.hiiValue);
  }

  // An engine from elsewhere may walk the texts of a one-of to their end instead of counting them.
  EFI_STATUS EndWithNull() { return texts_.Append(nullptr); }

  Result<ReceivedValue> Show(DialogType type, const Record& record, const HiiValue& value) const {
    return CreateDialog({.flags = DialogFlag::SelectableBody | DialogFlag::Of(type),
                         .body = {texts_.data(), values_.size()},
                         .optionValues = values_.data(),
                         .value = value,
                         .statement = &record});
  }

 private:
  Vector<const char16_t*> texts_;
  Vector<HiiValue> values_;
};

std::span<const OptionDisplayRecord> OptionsOf(const Record& record) {
  return {record.options, record.optionCount};
}

Result<ReceivedValue> AskOneOf(const Record& record) {
  OptionList list;
  for (const OptionDisplayRecord& option : OptionsOf(record))
    TRY(list.Append(option));
  TRY(list.EndWithNull());
  return list.Show(DialogType::OneOf, record, record.hiiValue);
}

Result<ReceivedValue> AskOrderedList(const Record& record) {
  const auto options = OptionsOf(record);
  if (record.hiiValue.buffer == nullptr || options.empty())
    return EFI_INVALID_PARAMETER;
  const ByteSpan elements{record.hiiValue.buffer, record.hiiValue.bufferLen};
  OptionList list;
  for (size_t index = 0; index < record.maxContainers; ++index) {
    const uint64_t element = GetArrayData(elements, options[0].hiiValue.type, index);
    const auto option = std::ranges::find_if(options, [element](const auto& candidate) {
      return HiiValueToUint64(candidate.hiiValue) == element;
    });
    if (option != options.end())
      TRY(list.Append(*option));
  }
  return list.Show(DialogType::OrderedList, record, {});
}

Result<ReceivedValue> AskNumeric(const Record& record) {
  constexpr StringView WidestField = u"          ";
  const uint64_t base = (record.flags & EFI_IFR_DISPLAY_UINT_HEX) != 0 ? 16 : 10;
  const size_t width = std::min(record.maximum / base + 1, WidestField.size());
  const char16_t* const field = WidestField.data() + WidestField.size() - width;
  return CreateInputDialog({.flags = DialogFlag::Of(DialogType::Numeric),
                            .inputs = {&field, 1},
                            .optionValues = &record.hiiValue,
                            .value = record.hiiValue,
                            .statement = &record});
}

Result<ReceivedValue> AskDateOrTime(const Record& record, DialogType type) {
  constexpr const char16_t* DateFields[] = {u" ", u"   ", u"   "};
  constexpr const char16_t* TimeFields[] = {u"  ", u"  ", u"  "};
  const bool isDate = type == DialogType::Date;
  const EFI_STRING_ID separator = isDate ? Text::DateSeparator : Text::TimeSeparator;
  const TextList separators = TRY(TextList::Of({Text::Empty, separator, separator}));
  return CreateInputDialog({.flags = DialogFlag::FieldsInRow | DialogFlag::Of(type),
                            .title = record.prompt,
                            .body = separators,
                            .inputs = isDate ? DateFields : TimeFields,
                            .statement = &record});
}

EFI_STATUS ShowMinimumLengthMessage(const Record& record) {
  TextList lines = TRY(TextList::Of({Text::EnterEnoughCharacters}));
  TRY(lines.Append(TRY(Format(u"(Minimum length is %d)", record.minimum))));
  return ShowMessageDialog(DialogFlag::Question, TRY(GetBrowserText(Text::SetupWarning)).CString(),
                           lines, MessageButtons::Ok);
}

Result<ReceivedValue> AskString(const Record& record) {
  const auto current = TRY(ReceivedValue::CopyOf(record.hiiValue));
  const char16_t* const field = current.Text().value_or(u"").data();
  auto answer = TRY(CreateInputDialog({.flags = DialogFlag::Of(DialogType::String),
                                       .title = record.prompt,
                                       .inputs = {&field, 1},
                                       .optionValues = &record.hiiValue,
                                       .value = record.hiiValue,
                                       .statement = &record}));
  if (const auto text = answer.Text(); text && text->size() < record.minimum) {
    TRY(ShowMinimumLengthMessage(record));
    return Cancelled;
  }
  return answer;
}

Result<ReceivedValue> AskForValue(StatementRecord& question) {
  const Record& record = question.display;
  switch (question.operand) {
    case EFI_IFR_ONE_OF_OP:
      return AskOneOf(record);
    case EFI_IFR_ORDERED_LIST_OP:
      return AskOrderedList(record);
    case EFI_IFR_NUMERIC_OP:
      return AskNumeric(record);
    case EFI_IFR_DATE_OP:
      return AskDateOrTime(record, DialogType::Date);
    case EFI_IFR_TIME_OP:
      return AskDateOrTime(record, DialogType::Time);
    case EFI_IFR_STRING_OP:
      return AskString(record);
    case EFI_IFR_PASSWORD_OP:
      return PasswordFlow(question);
    default:
      return EFI_NOT_FOUND;
  }
}

EFI_STATUS QueueChangeValue(const Record& record, ReceivedValue value) {
  auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
  event.pageId = record.pageId;
  event.questionId = record.questionId;
  event.value = value.Release();
  return BrowserEvents().queue.QueueDisplayEvent(event.header);
}

}  // namespace

EFI_STATUS ShowQuestionPopup(StatementRecord& question) {
  auto answer = AskForValue(question);
  if (answer.Status() == Cancelled)
    return EFI_SUCCESS;
  return QueueChangeValue(question.display, TRY(std::move(answer)));
}

}  // namespace qyx::browser
