#include "board/forms/password.h"

#include "board/crypto/sha256.h"
#include "platform/hardware/cpu.h"

namespace qyx::forms {
namespace {

using board::Sha256;

struct StoredPassword {
  Sha256::Digest salt;
  Sha256::Digest hash;
};

// A salt has to be new, not secret. The count is new even where there are no random numbers.
Result<Sha256::Digest> NewSalt() {
  uint64_t count = 0;
  TRY(BootServices().GetNextMonotonicCount(&count));
  return Sha256::Of(BytesOf(std::array{count, ReadTsc(), ReadRandomNumber().ValueOr(0)}));
}

Sha256::Digest Hash(const Sha256::Digest& salt, StringView text) {
  return Sha256{}.Add(salt).Add(ContentOf(text)).Finish();
}

}  // namespace

bool HasPassword() {
  return ReadVariableAs<StoredPassword>(PasswordVariable).Status() != EFI_NOT_FOUND;
}

bool IsPassword(StringView text) {
  const auto stored = ReadVariableAs<StoredPassword>(PasswordVariable);
  return stored && Hash(stored->salt, text) == stored->hash;
}

EFI_STATUS StorePassword(StringView text) {
  if (text.empty())
    return HasPassword() ? DeleteVariable(PasswordVariable) : EFI_SUCCESS;
  if (text.size() < MinimumPasswordLength || text.size() > MaximumPasswordLength)
    return EFI_ABORTED;
  const Sha256::Digest salt = TRY(NewSalt());
  return WriteVariable(PasswordVariable, NonVolatileBootAccess,
                       BytesOf(StoredPassword{salt, Hash(salt, text)}));
}

EFI_STATUS PasswordExchange::Enter(StringView text) {
  if (std::exchange(oldPasswordGiven_, false) || !HasPassword())
    return StorePassword(text);
  oldPasswordGiven_ = IsPassword(text);
  return oldPasswordGiven_ ? EFI_SUCCESS : EFI_NOT_READY;
}

}  // namespace qyx::forms
