#include "displayengine/setup/window/hot_key_actions.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {
namespace {

EFI_STATUS PressOnFocusedControl(uint32_t virtualKey) {
  if (Control* focused = FocusedControl())
    focused->WindowProc(msg::KeyDown, virtualKey, 0);
  return EFI_SUCCESS;
}

// Opens the question with this id, or for 0 whatever has the focus.
EFI_STATUS Enter(uint16_t questionId) {
  const StatementDisplayRecord* current = CurrentStatement();
  if (current == nullptr)
    return EFI_SUCCESS;
  if (questionId == 0)
    return PressOnFocusedControl(key::Enter);

  const OwnedStatement target = TRY(GetQuestion(current->pageId, questionId));
  if (!target->selectable)
    return EFI_SUCCESS;
  if (questionId != current->questionId)
    SelectStatement(*target);
  return SendOpenQuestionEvent(current->pageId, questionId, nullptr);
}

}  // namespace

bool IsNavigationKey(const EFI_KEY_DATA& key) {
  const auto [scanCode, character] = key.Key;
  const bool isEnter = scanCode == SCAN_NULL && character == CHAR_CARRIAGE_RETURN;
  const bool isArrow = character == CHAR_NULL && scanCode >= SCAN_UP && scanCode <= SCAN_LEFT;
  return (isEnter || isArrow) && key.KeyState.KeyShiftState == EFI_SHIFT_STATE_VALID;
}

EFI_STATUS DispatchHotkeyAction(const HotKeyEntry& entry) {
  // clang-format off
  switch (entry.action) {
    case HotKeyAction::None:           return EFI_SUCCESS;
    case HotKeyAction::ShowHelp:       return SendShowHelpEvent();
    case HotKeyAction::DiscardAndExit: return SendDiscardExitEvent();
    case HotKeyAction::SaveAndExit:    return SendSaveExitEvent();
    case HotKeyAction::Up:             return PressOnFocusedControl(key::Up);
    case HotKeyAction::Down:           return PressOnFocusedControl(key::Down);
    case HotKeyAction::Left:           return PressOnFocusedControl(key::Left);
    case HotKeyAction::Right:          return PressOnFocusedControl(key::Right);
    case HotKeyAction::PreviousValue:  return PressOnFocusedControl(key::KeypadMinus);
    case HotKeyAction::NextValue:      return PressOnFocusedControl(key::KeypadPlus);
    case HotKeyAction::Enter:          return Enter(entry.targetQuestionId);
    case HotKeyAction::Discard:
    case HotKeyAction::LoadDefault:
    case HotKeyAction::Submit:
    case HotKeyAction::Callback:
    case HotKeyAction::GotoForm:
    case HotKeyAction::SetQuestionValue:
      SendHotKeyEvent(entry);
      return EFI_SUCCESS;
  }
  // clang-format on
  return EFI_UNSUPPORTED;
}

}  // namespace qyx::canvas
