// Moves the value of a question between its record and its storage.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

EFI_STATUS GetQuestionValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ValueSource source);
// EFI variables and the clock are written at once, whatever the target.
EFI_STATUS SetQuestionValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ValueSource target);

// Compares the question's value with that of the source, and keeps the answer in `valueChanged`.
bool IsQuestionValueChanged(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ValueSource source);

// Reads every question from the edit copy.
EFI_STATUS LoadFormValues(FormSetRecord& formSet, FormRecord& form);
EFI_STATUS LoadFormSetValues(FormSetRecord& formSet);

// Sets it, cut to the question's width, and makes `hiiValue` name the question's own HII string
// again. That string gets the text too, unless it is a password: anybody can export the package.
EFI_STATUS SetQuestionText(StatementRecord& question, StringView text);

// Gives the question a value from elsewhere, keeping the question's own buffer and HII string. A
// string value names a string of the form set's package.
EFI_STATUS AssignQuestionValue(FormSetRecord& formSet, StatementRecord& question,
                               const HiiValue& value);

// The request for this one question: the header of its storage and its element.
Result<String> QuestionRequest(const StatementRecord& question);
// The hexadecimal text of its value in a response; EFI_NOT_FOUND if that lacks its element.
Result<StringView> FindQuestionValueText(const StatementRecord& question, StringView response);
// Gives the question the value of such a text.
EFI_STATUS ParseQuestionValue(StatementRecord& question, StringView digits);

// The value of a question and the contents of its buffer, to compare with or to put back.
class SavedValue {
 public:
  static Result<SavedValue> Of(const StatementRecord& question);
  SavedValue(SavedValue&&) = default;
  ~SavedValue();

  bool Equals(const StatementRecord& question) const;
  void Restore(StatementRecord& question) const;

 private:
  SavedValue() = default;

  HiiValue value_{};
  Vector<uint8_t> buffer_;
};

}  // namespace qyx::browser
