// Lets the platform watch and veto what is typed into a password field.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/console.h"

namespace qyx {

enum class EditValueType : uint32_t { Text = 0, Decimal = 1, Hexadecimal = 2 };

struct EditKeyHookProtocol {
  static constexpr EFI_GUID Guid = "51fa828f-c353-11e2-aa49-047d7b99e097"_guid;

  // The display engine writes it before it calls AcceptsKey.
  EFI_KEY_DATA key;
  // Whether the key may go to the field.
  BOOLEAN(EFIAPI* AcceptsKey)(EditKeyHookProtocol* self);
  // Sees each character before it is inserted into a text of `length` characters, and may change
  // it. The result is not used.
  EFI_STATUS(EFIAPI* FilterCharacter)(char16_t* character, EditValueType type, size_t length);
};
static_assert(offsetof(EditKeyHookProtocol, AcceptsKey) == 16);
static_assert(offsetof(EditKeyHookProtocol, FilterCharacter) == 24);

}  // namespace qyx
