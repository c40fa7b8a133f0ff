// The browser's dialog request lasts only for one call of Notify, so a dialog has its own copy.
#pragma once

#include "displayengine/values/hii_values.h"
#include "include/dialog_request.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

// What a dialog needs of the statement that it edits.
struct EditedQuestion {
  uint32_t pageId;
  uint16_t questionId;
  String prompt;
  String help;
  HiiValue value;  // Without its buffer.
  String text;     // Of a string question.
  uint8_t flags;
  uint64_t minimum;
  uint64_t maximum;
};

// A text that the request did not have is a string whose data() is null.
struct DialogRequestCopy {
  uint32_t flags;
  String title;
  Vector<String> body;
  uint32_t inputCount;
  Vector<String> buttons;
  Vector<OwnedHiiValue> optionValues;  // One for each body line, or none.
  Vector<OwnedHiiValue> buttonValues;  // One for each button, or none.
  OwnedHiiValue value;
  std::optional<EditedQuestion> question;
  // Whether the dialog opens over a page.
  bool hasForm;
};

Result<DialogRequestCopy> CopyDialogRequest(const DialogRequest& request);

}  // namespace qyx::canvas
