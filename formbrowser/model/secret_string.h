// Text that may hold a password: a value, or a configuration string with values.
#pragma once

#include "platform/runtime/string.h"

namespace qyx::browser {

// Is wiped before it is freed. Growing would leave a copy behind, so reserve before appending.
// Trivial for calls like the string it is, so that records that hold one move as bytes.
class [[clang::trivial_abi]] SecretString : public String {
 public:
  SecretString() = default;
  SecretString(String&& text) : String(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  SecretString(SecretString&&) = default;
  ~SecretString() { Wipe(); }

  SecretString& operator=(SecretString other) {
    std::swap<String>(*this, other);
    return *this;
  }
};

}  // namespace qyx::browser
