// Where the default of one question comes from.
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"

namespace qyx::browser {
namespace {

// A run of default ids, and the callback actions that ask for them.
struct DefaultActions {
  EFI_DEFAULT_ID firstId;
  size_t count;
  EFI_BROWSER_ACTION firstAction;
};

constexpr DefaultActions DefaultActionTable[] = {
    {EFI_HII_DEFAULT_CLASS_STANDARD, 3, EFI_BROWSER_ACTION_DEFAULT_STANDARD},
    {EFI_HII_DEFAULT_CLASS_PLATFORM_BEGIN, 0x1000, EFI_BROWSER_ACTION_DEFAULT_PLATFORM},
    {EFI_HII_DEFAULT_CLASS_HARDWARE_BEGIN, 0x1000, EFI_BROWSER_ACTION_DEFAULT_HARDWARE},
    {EFI_HII_DEFAULT_CLASS_FIRMWARE_BEGIN, 0x1000, EFI_BROWSER_ACTION_DEFAULT_FIRMWARE},
};

class DefaultSearch {
 public:
  DefaultSearch(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                EFI_DEFAULT_ID defaultId)
      : formSet_(formSet), form_(form), question_(question), defaultId_(defaultId) {}

  EFI_STATUS Run(AlternativeConfigs* alternatives) {
    if (Succeeded(FromCallback()))
      return EFI_SUCCESS;
    if (formSet_.configAccess &&
        Succeeded(alternatives ? alternatives->GetDefault(question_, defaultId_)
                               : GetDefaultFromAltConfig(question_, defaultId_)))
      return EFI_SUCCESS;
    for (const QuestionDefault& record : question_.defaults) {
      if (record.defaultId == defaultId_)
        return FromRecord(record);
    }
    switch (question_.operand) {
      case EFI_IFR_ONE_OF_OP:
        return FromOptions();
      case EFI_IFR_CHECKBOX_OP:
        return FromCheckboxFlags();
      case EFI_IFR_NUMERIC_OP:
        return FromRange();
      case EFI_IFR_ORDERED_LIST_OP:
        return FromOptionOrder();
      default:
        return EFI_NOT_FOUND;
    }
  }

 private:
  // A number keeps the question's type: that of the default may be narrower than its storage.
  EFI_STATUS Take(HiiValue value) {
    if (value.type <= EFI_IFR_TYPE_BOOLEAN && question_.hiiValue.type <= EFI_IFR_TYPE_BOOLEAN) {
      value = MakeNumber(question_.hiiValue.type, HiiValueToUint64(value));
      ExtendValueToU64(value);
    }
    return AssignQuestionValue(formSet_, question_, value);
  }

  bool IsOffered(const QuestionOption& option) {
    return EvaluateExpressionList(option.suppressExpressions, formSet_, &form_) ==
           Visibility::Visible;
  }

  const QuestionOption* FirstOfferedOption(auto accepts) {
    for (const auto& option : question_.options) {
      if (accepts(*option) && IsOffered(*option))
        return option.get();
    }
    return nullptr;
  }

  // Of the two flags, the one that marks this default; 0 if it has none.
  uint8_t DefaultFlag(uint8_t standard, uint8_t manufacturing) const {
    if (defaultId_ == EFI_HII_DEFAULT_CLASS_STANDARD)
      return standard;
    return defaultId_ == EFI_HII_DEFAULT_CLASS_MANUFACTURING ? manufacturing : 0;
  }

  EFI_STATUS FromCallback() {
    if (!question_.HasCallback())
      return EFI_NOT_FOUND;
    for (const auto& [firstId, count, firstAction] : DefaultActionTable) {
      if (defaultId_ >= firstId && defaultId_ < firstId + count)
        return CallQuestionDriver(formSet_, form_, question_, firstAction + defaultId_ - firstId);
    }
    return EFI_NOT_FOUND;
  }

  EFI_STATUS FromRecord(const QuestionDefault& record) {
    TempString text;
    if (record.valueExpression)
      text = TRY(EvaluateForText(formSet_, &form_, *record.valueExpression));
    const HiiValue& value =
        record.valueExpression ? *record.valueExpression->result : *record.value;
    if (value.type == EFI_IFR_TYPE_UNDEFINED || value.type == EFI_IFR_TYPE_OTHER)
      return EFI_NOT_FOUND;
    return Take(value);
  }

  EFI_STATUS FromOptions() {
    const uint8_t flag = DefaultFlag(EFI_IFR_OPTION_DEFAULT, EFI_IFR_OPTION_DEFAULT_MFG);
    auto isFlagged = [flag](const QuestionOption& option) { return (option.flags & flag) != 0; };
    if (const QuestionOption* flagged = FirstOfferedOption(isFlagged))
      return Take(flagged->value);

    auto isCurrent = [this](const QuestionOption& option) {
      return CompareHiiValue(option.value, question_.hiiValue, formSet_.hiiHandle).ValueOr(1) == 0;
    };
    if (FirstOfferedOption(isCurrent))
      return EFI_NOT_FOUND;
    const QuestionOption* first = FirstOfferedOption([](const QuestionOption&) { return true; });
    return first ? Take(first->value) : EFI_NOT_FOUND;
  }

  EFI_STATUS FromCheckboxFlags() {
    const uint8_t flag = DefaultFlag(EFI_IFR_CHECKBOX_DEFAULT, EFI_IFR_CHECKBOX_DEFAULT_MFG);
    return flag != 0 ? Take(MakeBoolean((question_.flags & flag) != 0)) : EFI_NOT_FOUND;
  }

  EFI_STATUS FromRange() {
    const uint64_t value = HiiValueToUint64(question_.hiiValue);
    if (value >= question_.minimum && value <= question_.maximum)
      return EFI_NOT_FOUND;
    return Take(MakeUint64(question_.minimum));
  }

  EFI_STATUS FromOptionOrder() {
    size_t count = 0;
    for (const auto& option : question_.options) {
      if (count < question_.maxContainers && IsOffered(*option))
        SetArrayData(question_.bufferValue, question_.valueType, count++, option->value.value.u64);
    }
    if (count == 0)
      return EFI_NOT_FOUND;
    while (count < question_.maxContainers)
      SetArrayData(question_.bufferValue, question_.valueType, count++, 0);
    return EFI_SUCCESS;
  }

  FormSetRecord& formSet_;
  FormRecord& form_;
  StatementRecord& question_;
  EFI_DEFAULT_ID defaultId_;
};

}  // namespace

EFI_STATUS GetQuestionDefault(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                              EFI_DEFAULT_ID defaultId, AlternativeConfigs* alternatives) {
  if (question.questionId == 0)
    return EFI_NOT_FOUND;
  return DefaultSearch{formSet, form, question, defaultId}.Run(alternatives);
}

}  // namespace qyx::browser
