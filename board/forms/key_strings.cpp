#include "board/forms/key_strings.h"

#include <array>

#include "platform/runtime/protocol.h"
#include "platform/runtime/string.h"
#include "platform/runtime/thunk.h"

namespace qyx::forms {
namespace {

struct NamedKey {
  StringView name;
  EFI_INPUT_KEY key;
};

constexpr std::array NamedKeys = {
    NamedKey{u"F1", {SCAN_F1, 0}},
    NamedKey{u"F2", {SCAN_F2, 0}},
    NamedKey{u"F3", {SCAN_F3, 0}},
    NamedKey{u"F4", {SCAN_F4, 0}},
    NamedKey{u"F5", {SCAN_F5, 0}},
    NamedKey{u"F6", {SCAN_F6, 0}},
    NamedKey{u"F7", {SCAN_F7, 0}},
    NamedKey{u"F8", {SCAN_F8, 0}},
    NamedKey{u"F9", {SCAN_F9, 0}},
    NamedKey{u"F10", {SCAN_F10, 0}},
    NamedKey{u"F11", {SCAN_F11, 0}},
    NamedKey{u"F12", {SCAN_F12, 0}},
    NamedKey{u"Esc", {SCAN_ESC, 0}},
    NamedKey{u"Up", {SCAN_UP, 0}},
    NamedKey{u"Down", {SCAN_DOWN, 0}},
    NamedKey{u"Left", {SCAN_LEFT, 0}},
    NamedKey{u"Right", {SCAN_RIGHT, 0}},
    NamedKey{u"Home", {SCAN_HOME, 0}},
    NamedKey{u"End", {SCAN_END, 0}},
    NamedKey{u"PageUp", {SCAN_PAGE_UP, 0}},
    NamedKey{u"PageDown", {SCAN_PAGE_DOWN, 0}},
    NamedKey{u"Insert", {SCAN_INSERT, 0}},
    NamedKey{u"Delete", {SCAN_DELETE, 0}},
    NamedKey{u"Enter", {SCAN_NULL, CHAR_CARRIAGE_RETURN}},
    NamedKey{u"Tab", {SCAN_NULL, CHAR_TAB}},
};

Result<EFI_INPUT_KEY> KeyNamed(StringView name) {
  if (name.size() == 1)
    return EFI_INPUT_KEY{SCAN_NULL, name.front()};
  const auto* named = std::ranges::find(NamedKeys, name, &NamedKey::name);
  if (named == NamedKeys.end())
    return EFI_NOT_FOUND;
  return named->key;
}

}  // namespace

KeyStrings::KeyStrings() : KeyStringProtocol{.ToKey = Thunk<&KeyStrings::Convert>} {}

EFI_STATUS KeyStrings::Start() { return InstallProtocol<KeyStringProtocol>(*this); }

EFI_STATUS KeyStrings::Convert(const char16_t* text, EFI_KEY_DATA* key) {
  if (text == nullptr || key == nullptr)
    return EFI_INVALID_PARAMETER;
  *key = {.Key = TRY(KeyNamed(text))};
  return EFI_SUCCESS;
}

}  // namespace qyx::forms
