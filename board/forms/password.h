// The administrator password. Only a salted hash is stored, where no operating system can read it.
#pragma once

#include "platform/runtime/string.h"
#include "platform/runtime/variable.h"

namespace qyx::forms {

inline constexpr uint16_t MinimumPasswordLength = 3;
inline constexpr uint16_t MaximumPasswordLength = 16;

inline constexpr VariableId PasswordVariable{u"SetupPassword",
                                             "e2b6f0a7-51c3-4d98-b7a4-09c8d35e6f12"_guid};

// A variable that cannot be read counts as a password which nothing matches.
bool HasPassword();
bool IsPassword(StringView text);

// An empty text removes the password.
EFI_STATUS StorePassword(StringView text);

// The driver's side of a password question: the browser hands over the old password, if there is
// one, and then the new one.
class PasswordExchange {
 public:
  // EFI_NOT_READY for a wrong old password.
  EFI_STATUS Enter(StringView text);
  void Cancel() { oldPasswordGiven_ = false; }

 private:
  bool oldPasswordGiven_ = false;
};

}  // namespace qyx::forms
