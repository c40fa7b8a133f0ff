// The hot keys of a setup page: the layout package defines them, the form browser hands them to the
// display engines.
#pragma once

#include "include/hii_value.h"
#include "platform/uefi/console.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx {

enum class HotKeyAction : uint32_t {
  None = 0,
  ShowHelp = 1,
  Up = 2,
  Down = 3,
  Left = 4,
  Right = 5,
  PreviousValue = 6,
  NextValue = 7,
  Discard = 8,
  DiscardAndExit = 9,
  LoadDefault = 10,
  Submit = 11,
  SaveAndExit = 12,
  Enter = 13,
  Callback = 14,
  GotoForm = 15,
  SetQuestionValue = 16,
};

// The browser action with which a driver is called back for HotKeyAction::Callback.
inline constexpr size_t HotKeyCallbackAction = 0x8001;
// A callback hot key for this question leaves the form afterwards; see HotKeyExitFlag.
inline constexpr uint16_t ExitHotKeyQuestionId = 0xF0D1;

// An array of entries is ended by one that is all zero.
struct HotKeyEntry {
  uint16_t id;
  EFI_KEY_DATA key;
  char16_t* prompt;  // pool, or null
  char16_t* help;    // pool, or null
  HotKeyAction action;
  uint8_t groupId;
  EFI_IMAGE_INPUT* image;  // pool, or null
  BOOLEAN visible;
  uint16_t defaultId;
  EFI_GUID targetFormSetGuid;  // all zero: the current form set
  uint16_t targetFormId;
  uint16_t targetQuestionId;
  HiiValue targetValue;
};
static_assert(sizeof(HotKeyEntry) == 112);
static_assert(offsetof(HotKeyEntry, key) == 4 && offsetof(HotKeyEntry, action) == 32);
static_assert(offsetof(HotKeyEntry, targetFormSetGuid) == 52);
static_assert(offsetof(HotKeyEntry, targetValue) == 72);

}  // namespace qyx
