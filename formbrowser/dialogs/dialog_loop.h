// Opens a dialog on all display engines, and serves their events until one of them answers.
#pragma once

#include "formbrowser/dialogs/browser_strings.h"
#include "formbrowser/model/received_value.h"
#include "include/dialog_request.h"
#include "platform/runtime/guard.h"

namespace qyx::browser {

// What becomes a DialogRequest.
struct Dialog {
  uint32_t flags = 0;
  const char16_t* title = nullptr;  // The title of the dialog's kind replaces it.
  Texts body;
  Texts inputs;
  Texts buttons;
  const HiiValue* optionValues = nullptr;
  const HiiValue* buttonValues = nullptr;
  HiiValue value{};
  const StatementDisplayRecord* statement = nullptr;
};

// A dialog that the user has cancelled gives this.
inline constexpr EFI_STATUS Cancelled = EFI_NOT_READY;

// Gives the value that the user has chosen or entered.
Result<ReceivedValue> CreateDialog(const Dialog& dialog);
// The same with "Yes" and "No" under the inputs.
Result<ReceivedValue> CreateInputDialog(Dialog dialog);

// The values that dialogs carry say how long they are.
HiiValue DialogNumber(uint64_t number);
// Those of the two buttons under an input: true, then false.
std::array<HiiValue, 2> AcceptAndRefuseValues();

enum class MessageButtons : uint32_t { None = 0, Ok = 1, YesNo = 2, YesNoCancel = 3 };

// Any button but the first counts as cancelling.
EFI_STATUS ShowMessageDialog(uint32_t flags, const char16_t* title, Texts lines,
                             MessageButtons buttons);

// Turns the platform's modal toggle off for the length of a scope.
class [[nodiscard]] ModalStateOff : Pinned {
 public:
  ModalStateOff();
  ~ModalStateOff();

 private:
  bool previous_;
};

}  // namespace qyx::browser
