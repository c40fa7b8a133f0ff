#include "displayengine/setup/dialogs/dialog_request_copy.h"

#include "displayengine/setup/engine_context.h"
#include "displayengine/values/question_values.h"
#include "displayengine/values/string_arrays.h"

namespace qyx::canvas {
namespace {

template <typename T>
std::span<const T> ArrayAt(const T* items, size_t count) {
  return {items, items != nullptr ? count : 0};
}

Result<EditedQuestion> CopyQuestion(const StatementDisplayRecord& statement) {
  EditedQuestion question{.pageId = statement.pageId,
                          .questionId = statement.questionId,
                          .value = statement.hiiValue,
                          .flags = statement.flags,
                          .minimum = statement.minimum,
                          .maximum = statement.maximum};
  question.value.buffer = nullptr;
  TRY(question.prompt.Assign(ViewOf(statement.prompt)));
  TRY(question.help.Assign(ViewOf(statement.help)));
  TRY(question.text.Assign(TextOfValue(statement.hiiValue)));
  return question;
}

}  // namespace

Result<DialogRequestCopy> CopyDialogRequest(const DialogRequest& request) {
  DialogRequestCopy copy{.flags = request.flags,
                         .inputCount = request.inputCount,
                         .hasForm = CurrentPage() != nullptr};
  if (request.title != nullptr)
    TRY(copy.title.Assign(request.title));
  copy.body = TRY(CopyStringArray(ArrayAt(request.body, request.bodyCount)));
  copy.buttons = TRY(CopyStringArray(ArrayAt(request.buttons, request.buttonCount)));
  copy.optionValues = TRY(CopyValueArray(ArrayAt(request.optionValues, request.bodyCount)));
  copy.buttonValues = TRY(CopyValueArray(ArrayAt(request.buttonValues, request.buttonCount)));
  copy.value = TRY(OwnedHiiValue::CopyOf(request.value));
  if (request.statement != nullptr)
    copy.question = TRY(CopyQuestion(*request.statement));
  return copy;
}

}  // namespace qyx::canvas
