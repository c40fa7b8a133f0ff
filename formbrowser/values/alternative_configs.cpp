#include "formbrowser/values/alternative_configs.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/question_value.h"

namespace qyx::browser {
namespace {

bool CanHaveAlternative(const StatementRecord& question) {
  return Browser().configRouting && question.HasEditCopy() && OccupiesStorage(question);
}

// Nothing when the response has no such configuration.
Result<std::optional<SecretString>> ExtractAlternative(const BrowserStorage& storage,
                                                       const String& request,
                                                       EFI_DEFAULT_ID defaultId) {
  const SecretString response = TRY(CallExtractConfig(request));
  const auto* routing = Browser().configRouting;
  const char16_t* name = storage.IsBlock() ? storage.name.CString() : nullptr;
  char16_t* alternative = nullptr;
  if (Failed(routing->GetAltConfig(routing, response.CString(), &storage.guid, name, nullptr,
                                   &defaultId, &alternative)))
    return std::nullopt;
  return SecretString{String::Adopt(alternative)};
}

}  // namespace

EFI_STATUS GetDefaultFromAltConfig(StatementRecord& question, EFI_DEFAULT_ID defaultId) {
  if (!CanHaveAlternative(question))
    return EFI_NOT_FOUND;
  const auto alternative =
      TRY(ExtractAlternative(*question.storage, TRY(QuestionRequest(question)), defaultId));
  if (!alternative)
    return EFI_NOT_FOUND;
  return ParseQuestionValue(question, TRY(FindQuestionValueText(question, *alternative)));
}

EFI_STATUS AlternativeConfigs::GetDefault(StatementRecord& question, EFI_DEFAULT_ID defaultId) {
  if (!CanHaveAlternative(question))
    return EFI_NOT_FOUND;
  const Answer& answer = *TRY(AnswerFor(*question.storage, defaultId));
  if (answer.hasNone)
    return EFI_NOT_FOUND;
  const ConfigElement* element = answer.elements.Find(QuestionElement(question));
  if (element && element->value)
    return ParseQuestionValue(question, *element->value);
  // The driver may have refused the long request, or joined neighbouring elements.
  return GetDefaultFromAltConfig(question, defaultId);
}

Result<const AlternativeConfigs::Answer*> AlternativeConfigs::AnswerFor(
    const BrowserStorage& storage, EFI_DEFAULT_ID defaultId) {
  for (const Answer& answer : answers_) {
    if (answer.storage == &storage && answer.defaultId == defaultId)
      return &answer;
  }
  TRY(answers_.Append({&storage, defaultId}));
  // An answer that stays empty has each question asked for alone.
  (void)Ask(answers_.back());
  return &answers_.back();
}

EFI_STATUS AlternativeConfigs::Ask(Answer& answer) {
  const BrowserStorage& storage = *answer.storage;
  const FormSetStorage* reference = FindStorageReference(formSet_, storage);
  if (!reference || reference->elementCount == 0)
    return EFI_NOT_FOUND;
  auto alternative = TRY(ExtractAlternative(storage, reference->configRequest, answer.defaultId));
  answer.hasNone = !alternative;
  if (alternative) {
    answer.text = std::move(*alternative);
    answer.elements = TRY(ElementSet::Of(storage.ElementsOf(answer.text)));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
