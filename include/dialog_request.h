// What the form browser tells the display engines about a dialog that they are to show.
#pragma once

#include "include/hii_value.h"
#include "platform/uefi/base.h"

namespace qyx {

struct StatementDisplayRecord;

// What a dialog edits: bits 16-23 of its flags.
enum class DialogType : uint8_t {
  Message = 0,
  OneOf = 1,
  OrderedList = 2,
  Numeric = 3,
  String = 4,
  Date = 5,
  Time = 6,
  Password = 7,
};

// For DialogType::Message an engine picks its template by Help, ConfirmPage, Question and Message,
// in that order.
namespace DialogFlag {
inline constexpr uint32_t Message = 0x0001;
inline constexpr uint32_t Question = 0x0004;
inline constexpr uint32_t FieldsInRow = 0x0010;
inline constexpr uint32_t SelectableBody = 0x0020;
inline constexpr uint32_t Help = 0x1000;
inline constexpr uint32_t ConfirmPage = 0x2000;
inline constexpr uint32_t FromProtocol = 0x4000;

// A dialog with exactly these flags stays on the screen when it is closed.
inline constexpr uint32_t Halt = FromProtocol | Message;

inline constexpr unsigned TypeShift = 16;
constexpr uint32_t Of(DialogType type) { return static_cast<uint32_t>(type) << TypeShift; }
}  // namespace DialogFlag

// Anything but Plain is used only in builds without dialog titles.
enum class DialogStyle : uint32_t {
  Plain = 0,
  Custom = 120,
  Notice = 121,
  Warning = 124,
};

// Borrowed, like the event that carries it: an engine keeps a deep copy.
struct DialogRequest {
  static constexpr Signature ValidSignature = "FBDG"_signature;

  Signature signature;
  uint32_t flags;
  DialogStyle style;
  const char16_t* title;
  uint32_t bodyCount;
  uint32_t inputCount;
  uint32_t buttonCount;
  const char16_t* const* body;
  const char16_t* const* inputs;  // The first text of each input field.
  const char16_t* const* buttons;
  const HiiValue* optionValues;  // One for each body line of a list.
  const HiiValue* buttonValues;
  HiiValue value;
  const StatementDisplayRecord* statement;  // The question that is edited, if any.

  constexpr DialogType Type() const {
    return static_cast<DialogType>(flags >> DialogFlag::TypeShift & 0xFF);
  }
};
static_assert(sizeof(DialogRequest) == 128);
static_assert(offsetof(DialogRequest, title) == 16);
static_assert(offsetof(DialogRequest, body) == 40);
static_assert(offsetof(DialogRequest, value) == 80);

}  // namespace qyx
