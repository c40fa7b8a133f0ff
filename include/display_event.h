// The events that the form browser and the display engines exchange. Every event starts with a
// DisplayEvent; the receiver only borrows it for the length of the call.
#pragma once

#include "include/dialog_request.h"
#include "include/hii_value.h"
#include "include/hot_key.h"
#include "platform/uefi/base.h"
#include "platform/uefi/console.h"

namespace qyx {

enum class DisplayEventType : uint32_t {
  // From the browser.
  DISPLAY_EVENT_KEY = 0x0001,           // KeyEvent
  DISPLAY_EVENT_REL_POINTER = 0x0002,   // RelativePointerEvent
  DISPLAY_EVENT_ABS_POINTER = 0x0003,   // AbsolutePointerEvent
  DISPLAY_EVENT_TIMER = 0x0004,         // TimerEvent
  DISPLAY_EVENT_SHOW_FORM = 0x0005,     // The first display of a browse run.
  DISPLAY_EVENT_REFRESH_FORM = 0x0007,  // RefreshFormEvent
  DISPLAY_EVENT_OPEN_DIALOG = 0x000D,   // OpenDialogEvent

  // From an engine: the user cancelled the dialog. From the browser: take it off the screen.
  DISPLAY_EVENT_CLOSE_DIALOG = 0x000E,

  // From an engine.
  DISPLAY_EVENT_OPEN_QUESTION = 0x0009,     // QuestionEvent
  DISPLAY_EVENT_REFRESH_QUESTION = 0x000C,  // Relayed as it is to every engine.
  DISPLAY_EVENT_SELECT_QUESTION = 0x1001,   // QuestionEvent, relayed once it has taken effect.
  DISPLAY_EVENT_SELECT_PAGE = 0x1002,       // SelectPageEvent
  DISPLAY_EVENT_CHANGE_VALUE = 0x1004,      // ChangeValueEvent
  DISPLAY_EVENT_LOAD_DEFAULT = 0x1005,
  DISPLAY_EVENT_EXIT = 0x2001,
  DISPLAY_EVENT_SAVE_EXIT = 0x2002,
  DISPLAY_EVENT_DISCARD_EXIT = 0x2003,
  DISPLAY_EVENT_SAVE = 0x2009,
  DISPLAY_EVENT_DISCARD = 0x200A,
  DISPLAY_EVENT_SHOW_HELP = 0x200B,
  DISPLAY_EVENT_HOT_KEY = 0x200C,  // HotKeyEvent

  // The engines may give these a meaning among themselves; the browser only relays them.
  DISPLAY_EVENT_RELAY_6 = 0x0006,
  DISPLAY_EVENT_RELAY_8 = 0x0008,
  DISPLAY_EVENT_RELAY_A = 0x000A,
  DISPLAY_EVENT_RELAY_B = 0x000B,
  DISPLAY_EVENT_RELAY_1003 = 0x1003,
};
using enum DisplayEventType;

// Any other target is the number of an engine, counted from 1.
inline constexpr int32_t EveryEngine = 0;
inline constexpr int32_t NoEngine = -1;

struct DisplayEvent {
  uint32_t size;  // Of the whole record.
  DisplayEventType type;
  int32_t target;
};
static_assert(sizeof(DisplayEvent) == 12);

// A zeroed record with its header filled: MakeEvent<SelectPageEvent>(DISPLAY_EVENT_SELECT_PAGE).
template <typename Event>
constexpr Event MakeEvent(DisplayEventType type, int32_t target = EveryEngine) {
  Event event{};
  event.header = {sizeof(Event), type, target};
  return event;
}

// For the types that carry nothing.
constexpr DisplayEvent MakeEvent(DisplayEventType type, int32_t target = EveryEngine) {
  return {sizeof(DisplayEvent), type, target};
}

// The record that starts with this header, or null if the header says that it is too short.
template <typename Event>
const Event* EventAs(const DisplayEvent& header) {
  return header.size >= sizeof(Event) ? reinterpret_cast<const Event*>(&header) : nullptr;
}

struct KeyEvent {
  DisplayEvent header;
  uint8_t reserved[12];
  EFI_KEY_DATA key;
  uint32_t padding;
};
static_assert(sizeof(KeyEvent) == 40 && offsetof(KeyEvent, key) == 24);

struct RelativePointerEvent {
  DisplayEvent header;
  EFI_SIMPLE_POINTER_STATE state;
};
static_assert(sizeof(RelativePointerEvent) == 28);

struct AbsolutePointerEvent {
  static constexpr uint32_t LeftButton = 0x1;
  static constexpr uint32_t RightButton = 0x2;

  DisplayEvent header;
  EFI_ABSOLUTE_POINTER_STATE state;
};
static_assert(sizeof(AbsolutePointerEvent) == 48 && offsetof(AbsolutePointerEvent, state) == 16);

// An engine registers it with its own number as target, and gets it back when it is due.
struct TimerEvent {
  DisplayEvent header;
  uint64_t interval;  // In units of 100 ns.
  uint32_t timerId;
};
static_assert(sizeof(TimerEvent) == 32);

// The page's records or hot keys have changed: what an engine kept of them is no longer valid.
struct RefreshFormEvent {
  DisplayEvent header;
  uint32_t reserved;
};
static_assert(sizeof(RefreshFormEvent) == 16);

struct QuestionEvent {
  DisplayEvent header;
  uint32_t pageId;
  uint16_t questionId;
  const void* opCode;  // Names the statement when it has no question id.
};
static_assert(sizeof(QuestionEvent) == 32);

struct OpenDialogEvent {
  DisplayEvent header;
  DialogRequest request;
};
static_assert(sizeof(OpenDialogEvent) == 144);

struct SelectPageEvent {
  DisplayEvent header;
  uint32_t pageId;
};
static_assert(sizeof(SelectPageEvent) == 16);

// A new value for the current statement, or the answer to the open dialog. A value of type string
// or buffer carries a pool buffer of `bufferLen` bytes, which the sender gives up: the browser
// wipes and frees it. With any other type the buffer pointer is not looked at.
struct ChangeValueEvent {
  DisplayEvent header;
  uint32_t pageId;
  uint16_t questionId;
  HiiValue value;
};
static_assert(sizeof(ChangeValueEvent) == 64);

// The fields of a HotKeyEntry. The value's buffer stays that of the entry.
struct HotKeyEvent {
  DisplayEvent header;
  HotKeyAction action;
  uint16_t defaultId;
  alignas(4) EFI_GUID formSetGuid;  // Zero: the current form set.
  uint16_t formId;
  uint16_t questionId;
  HiiValue value;
};
static_assert(sizeof(HotKeyEvent) == 80);
static_assert(offsetof(HotKeyEvent, formSetGuid) == 20 && offsetof(HotKeyEvent, value) == 40);

}  // namespace qyx
