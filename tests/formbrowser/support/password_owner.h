// The owner of a password question, for the tests that change one.
#pragma once

#include "platform/runtime/hii.h"
#include "tests/formbrowser/support/form_bed.h"
#include "tests/support/expect.h"

namespace qyx::test {

// A driver that takes the current password first and the new one next.
class PasswordOwner {
 public:
  explicit PasswordOwner(FormDriver& driver) {
    driver.onCall = [this, &driver](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE& value) {
      if (call.action != EFI_BROWSER_ACTION_CHANGING)
        return EFI_UNSUPPORTED;
      const bool wasVerified = std::exchange(verified, false);
      if (value.string == 0)
        return EFI_SUCCESS;
      String text = Must(GetHiiString(driver.hiiHandle, value.string));
      const std::u16string entry{text};
      Wipe(text.data(), text.size() * sizeof(char16_t));
      if (wasVerified)
        password = entry;
      else
        verified = entry == password;
      return wasVerified || verified ? EFI_SUCCESS : EFI_NOT_READY;
    };
    using namespace forms::ifr;
    driver.Publish(
        FormSet(TestGuid(1))
            .With(Form(1).With(Password({.id = 1, .flags = EFI_IFR_FLAG_CALLBACK}, 4, 8))));
  }

  std::u16string password;
  bool verified = false;
};

}  // namespace qyx::test
