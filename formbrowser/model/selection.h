// What the browse loop shows, and where it goes next.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

struct FormHistoryEntry;

// Names a form without needing its form set to be loaded.
struct FormAddress {
  bool operator==(const FormAddress&) const = default;

  EFI_HII_HANDLE hiiHandle = nullptr;
  EFI_GUID formSetGuid{};  // Until it is loaded, also a class, or zero for the handle's first.
  EFI_FORM_ID formId = 0;  // 0: the first form.
};

enum class SelectionAction : uint8_t {
  None = 0,
  ShowForm = 1,     // Of the same form set.
  LoadFormSet = 2,  // Another one, or the same afresh.
  Exit = 3,
};

struct Selection : FormAddress {
  const FormAddress& Address() const { return *this; }
  void GoTo(const FormAddress& address, EFI_QUESTION_ID highlight) {
    static_cast<FormAddress&>(*this) = address;
    questionId = highlight;
  }

  EFI_QUESTION_ID questionId = 0;  // To highlight.
  SelectionAction action = SelectionAction::None;

  // The form set of the current selection is never destroyed under it.
  FormSetRecord* formSet = nullptr;
  FormRecord* form = nullptr;
  StatementRecord* statement = nullptr;  // The one that the user chose.
  FormHistoryEntry* currentMenu = nullptr;
  // The form that the browse left while changes were pending, by a goto into a form set or back to
  // a parent. Should the target form turn out to be missing or suppressed, the browse goes back
  // there: ending it would lose what nobody was asked about.
  FormHistoryEntry* origin = nullptr;
};

}  // namespace qyx::browser
