#include "board/windowmanager/keyboard.h"

namespace qyx::windows {
namespace {

constexpr uint32_t NoKey = 0;

constexpr struct {
  uint16_t scanCode;
  uint32_t virtualKey;
} ScanCodeKeys[] = {
    {SCAN_UP, key::Up},          {SCAN_DOWN, key::Down},
    {SCAN_RIGHT, key::Right},    {SCAN_LEFT, key::Left},
    {SCAN_HOME, key::Home},      {SCAN_END, key::End},
    {SCAN_INSERT, key::Insert},  {SCAN_DELETE, key::Delete},
    {SCAN_PAGE_UP, key::PageUp}, {SCAN_PAGE_DOWN, key::PageDown},
    {SCAN_ESC, key::Escape},
};

uint32_t KeyOfScanCode(uint16_t scanCode) {
  if (scanCode >= SCAN_F1 && scanCode <= SCAN_F12)
    return key::F1 + (scanCode - SCAN_F1);
  for (const auto& row : ScanCodeKeys) {
    if (row.scanCode == scanCode)
      return row.virtualKey;
  }
  return NoKey;
}

uint32_t KeyOfCharacter(char16_t character) {
  switch (character) {
    case key::Backspace:
    case key::Tab:
    case key::Enter:
    case key::Escape:
    case key::Space:
      return character;
    case u'+':
    case u'=':
      return key::Plus;
    case u'-':
    case u'_':
      return key::Minus;
    default:
      break;
  }
  // Punctuation cannot stand for itself: '%' has the code of Left and '.' that of Delete.
  const char16_t capital = ToUpper(character);
  return IsDigit(capital) || (capital >= u'A' && capital <= u'Z') ? capital : key::OtherCharacter;
}

}  // namespace

WindowNode* Keyboard::SetFocus(WindowNode* window) {
  WindowNode* previous = std::exchange(focus_, window);
  if (previous == window)
    return previous;
  if (previous)
    tree_.Send(*previous, msg::FocusLost, reinterpret_cast<WParam>(window));
  // The loser may have passed the focus on to a third.
  if (window && focus_ == window)
    tree_.Send(*window, msg::FocusGained, reinterpret_cast<WParam>(previous));
  return previous;
}

EFI_STATUS Keyboard::RegisterHotKey(WindowNode& window, int32_t id, uint32_t virtualKey) {
  (void)UnregisterHotKey(&window, id);
  return hotKeys_.Insert(0, {&window, id, virtualKey});
}

EFI_STATUS Keyboard::UnregisterHotKey(const Window* window, int32_t id) {
  const size_t countBefore = hotKeys_.size();
  hotKeys_.RemoveIf([&](const HotKey& hotKey) {
    return hotKey.id == id && (!window || hotKey.window == window);
  });
  return hotKeys_.size() < countBefore ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS Keyboard::Input(const EFI_INPUT_KEY& stroke) {
  const uint32_t virtualKey = stroke.UnicodeChar != CHAR_NULL ? KeyOfCharacter(stroke.UnicodeChar)
                                                              : KeyOfScanCode(stroke.ScanCode);
  if (virtualKey == NoKey)
    return EFI_SUCCESS;
  for (const HotKey& hotKey : hotKeys_) {
    if (hotKey.virtualKey == virtualKey && !hotKey.window->TopLevel().IsDisabled()) {
      return queue_.Post(hotKey.window, msg::HotKey, static_cast<WParam>(hotKey.id),
                         HotKeyParam(virtualKey));
    }
  }
  return queue_.Post(nullptr, msg::KeyDown, virtualKey, stroke.UnicodeChar);
}

WindowNode* Keyboard::Receiver() const {
  if (focus_ && !focus_->TopLevel().IsDisabled())
    return focus_;
  WindowNode* window = tree_.Desktop().lastChild;
  while (window && (window->hidden || window->IsDisabled()))
    window = window->previous;
  return window;
}

void Keyboard::Forget(const WindowNode& window) {
  if (focus_ == &window)
    focus_ = nullptr;
  hotKeys_.RemoveIf([&](const HotKey& hotKey) { return hotKey.window == &window; });
}

}  // namespace qyx::windows
