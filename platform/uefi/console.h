// UEFI 2.8 consoles: keyboard, text output and pointers.
#pragma once

#include "platform/uefi/base.h"

inline constexpr char16_t CHAR_NULL = 0x00;
inline constexpr char16_t CHAR_BACKSPACE = 0x08;
inline constexpr char16_t CHAR_TAB = 0x09;
inline constexpr char16_t CHAR_LINEFEED = 0x0A;
inline constexpr char16_t CHAR_CARRIAGE_RETURN = 0x0D;

inline constexpr uint16_t SCAN_NULL = 0x00;
inline constexpr uint16_t SCAN_UP = 0x01;
inline constexpr uint16_t SCAN_DOWN = 0x02;
inline constexpr uint16_t SCAN_RIGHT = 0x03;
inline constexpr uint16_t SCAN_LEFT = 0x04;
inline constexpr uint16_t SCAN_HOME = 0x05;
inline constexpr uint16_t SCAN_END = 0x06;
inline constexpr uint16_t SCAN_INSERT = 0x07;
inline constexpr uint16_t SCAN_DELETE = 0x08;
inline constexpr uint16_t SCAN_PAGE_UP = 0x09;
inline constexpr uint16_t SCAN_PAGE_DOWN = 0x0A;
inline constexpr uint16_t SCAN_F1 = 0x0B;
inline constexpr uint16_t SCAN_F2 = 0x0C;
inline constexpr uint16_t SCAN_F3 = 0x0D;
inline constexpr uint16_t SCAN_F4 = 0x0E;
inline constexpr uint16_t SCAN_F5 = 0x0F;
inline constexpr uint16_t SCAN_F6 = 0x10;
inline constexpr uint16_t SCAN_F7 = 0x11;
inline constexpr uint16_t SCAN_F8 = 0x12;
inline constexpr uint16_t SCAN_F9 = 0x13;
inline constexpr uint16_t SCAN_F10 = 0x14;
inline constexpr uint16_t SCAN_F11 = 0x15;
inline constexpr uint16_t SCAN_F12 = 0x16;
inline constexpr uint16_t SCAN_ESC = 0x17;
inline constexpr uint16_t SCAN_PAUSE = 0x48;
inline constexpr uint16_t SCAN_MUTE = 0x7F;
inline constexpr uint16_t SCAN_VOLUME_UP = 0x80;
inline constexpr uint16_t SCAN_VOLUME_DOWN = 0x81;

struct EFI_INPUT_KEY {
  uint16_t ScanCode;
  char16_t UnicodeChar;

  constexpr bool operator==(const EFI_INPUT_KEY&) const = default;
};

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  static constexpr EFI_GUID Guid = "387477c1-69c7-11d2-8e39-00a0c969723b"_guid;

  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* This, EFI_INPUT_KEY* Key);
  EFI_EVENT WaitForKey;
};

inline constexpr uint32_t EFI_SHIFT_STATE_VALID = 0x80000000;
inline constexpr uint32_t EFI_RIGHT_SHIFT_PRESSED = 0x001;
inline constexpr uint32_t EFI_LEFT_SHIFT_PRESSED = 0x002;
inline constexpr uint32_t EFI_RIGHT_CONTROL_PRESSED = 0x004;
inline constexpr uint32_t EFI_LEFT_CONTROL_PRESSED = 0x008;
inline constexpr uint32_t EFI_RIGHT_ALT_PRESSED = 0x010;
inline constexpr uint32_t EFI_LEFT_ALT_PRESSED = 0x020;
inline constexpr uint32_t EFI_RIGHT_LOGO_PRESSED = 0x040;
inline constexpr uint32_t EFI_LEFT_LOGO_PRESSED = 0x080;
inline constexpr uint32_t EFI_MENU_KEY_PRESSED = 0x100;
inline constexpr uint32_t EFI_SYS_REQ_PRESSED = 0x200;

using EFI_KEY_TOGGLE_STATE = uint8_t;
inline constexpr uint8_t EFI_TOGGLE_STATE_VALID = 0x80;
inline constexpr uint8_t EFI_KEY_STATE_EXPOSED = 0x40;
inline constexpr uint8_t EFI_SCROLL_LOCK_ACTIVE = 0x01;
inline constexpr uint8_t EFI_NUM_LOCK_ACTIVE = 0x02;
inline constexpr uint8_t EFI_CAPS_LOCK_ACTIVE = 0x04;

struct EFI_KEY_STATE {
  uint32_t KeyShiftState;
  EFI_KEY_TOGGLE_STATE KeyToggleState;
};

struct EFI_KEY_DATA {
  EFI_INPUT_KEY Key;
  EFI_KEY_STATE KeyState;
};
static_assert(sizeof(EFI_KEY_DATA) == 12);

using EFI_KEY_NOTIFY_FUNCTION = EFI_STATUS(EFIAPI*)(EFI_KEY_DATA* KeyData);

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
  static constexpr EFI_GUID Guid = "dd9e7534-7762-4698-8c14-f58517a625aa"_guid;

  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadKeyStrokeEx)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This,
                                      EFI_KEY_DATA* KeyData);
  EFI_EVENT WaitForKeyEx;
  EFI_STATUS(EFIAPI* SetState)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This,
                               const EFI_KEY_TOGGLE_STATE* KeyToggleState);
  EFI_STATUS(EFIAPI* RegisterKeyNotify)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This,
                                        const EFI_KEY_DATA* KeyData,
                                        EFI_KEY_NOTIFY_FUNCTION KeyNotificationFunction,
                                        void** NotifyHandle);
  EFI_STATUS(EFIAPI* UnregisterKeyNotify)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* This,
                                          void* NotificationHandle);
};

inline constexpr size_t EFI_BLACK = 0x00;
inline constexpr size_t EFI_BLUE = 0x01;
inline constexpr size_t EFI_GREEN = 0x02;
inline constexpr size_t EFI_CYAN = 0x03;
inline constexpr size_t EFI_RED = 0x04;
inline constexpr size_t EFI_MAGENTA = 0x05;
inline constexpr size_t EFI_BROWN = 0x06;
inline constexpr size_t EFI_LIGHTGRAY = 0x07;
inline constexpr size_t EFI_DARKGRAY = 0x08;
inline constexpr size_t EFI_LIGHTBLUE = 0x09;
inline constexpr size_t EFI_LIGHTGREEN = 0x0A;
inline constexpr size_t EFI_LIGHTCYAN = 0x0B;
inline constexpr size_t EFI_LIGHTRED = 0x0C;
inline constexpr size_t EFI_LIGHTMAGENTA = 0x0D;
inline constexpr size_t EFI_YELLOW = 0x0E;
inline constexpr size_t EFI_WHITE = 0x0F;

constexpr size_t EFI_TEXT_ATTR(size_t foreground, size_t background) {
  return foreground | background << 4;
}

struct EFI_SIMPLE_TEXT_OUTPUT_MODE {
  int32_t MaxMode;
  int32_t Mode;
  int32_t Attribute;
  int32_t CursorColumn;
  int32_t CursorRow;
  BOOLEAN CursorVisible;
};

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  static constexpr EFI_GUID Guid = "387477c2-69c7-11d2-8e39-00a0c969723b"_guid;

  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const char16_t* String);
  EFI_STATUS(EFIAPI* TestString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, const char16_t* String);
  EFI_STATUS(EFIAPI* QueryMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, size_t ModeNumber,
                                size_t* Columns, size_t* Rows);
  EFI_STATUS(EFIAPI* SetMode)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, size_t ModeNumber);
  EFI_STATUS(EFIAPI* SetAttribute)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, size_t Attribute);
  EFI_STATUS(EFIAPI* ClearScreen)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This);
  EFI_STATUS(EFIAPI* SetCursorPosition)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, size_t Column,
                                        size_t Row);
  EFI_STATUS(EFIAPI* EnableCursor)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* This, BOOLEAN Visible);
  EFI_SIMPLE_TEXT_OUTPUT_MODE* Mode;
};

struct EFI_SIMPLE_POINTER_STATE {
  int32_t RelativeMovementX;
  int32_t RelativeMovementY;
  int32_t RelativeMovementZ;
  BOOLEAN LeftButton;
  BOOLEAN RightButton;
};

struct EFI_SIMPLE_POINTER_MODE {
  uint64_t ResolutionX;
  uint64_t ResolutionY;
  uint64_t ResolutionZ;
  BOOLEAN LeftButton;
  BOOLEAN RightButton;
};

struct EFI_SIMPLE_POINTER_PROTOCOL {
  static constexpr EFI_GUID Guid = "31878c87-0b75-11d5-9a4f-0090273fc14d"_guid;

  EFI_STATUS(EFIAPI* Reset)(EFI_SIMPLE_POINTER_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* GetState)(EFI_SIMPLE_POINTER_PROTOCOL* This, EFI_SIMPLE_POINTER_STATE* State);
  EFI_EVENT WaitForInput;
  EFI_SIMPLE_POINTER_MODE* Mode;
};

inline constexpr uint32_t EFI_ABSP_SupportsAltActive = 0x1;
inline constexpr uint32_t EFI_ABSP_SupportsPressureAsZ = 0x2;

struct EFI_ABSOLUTE_POINTER_MODE {
  uint64_t AbsoluteMinX;
  uint64_t AbsoluteMinY;
  uint64_t AbsoluteMinZ;
  uint64_t AbsoluteMaxX;
  uint64_t AbsoluteMaxY;
  uint64_t AbsoluteMaxZ;
  uint32_t Attributes;
};

inline constexpr uint32_t EFI_ABSP_TouchActive = 0x1;
inline constexpr uint32_t EFI_ABS_AltActive = 0x2;

struct EFI_ABSOLUTE_POINTER_STATE {
  uint64_t CurrentX;
  uint64_t CurrentY;
  uint64_t CurrentZ;
  uint32_t ActiveButtons;
};

struct EFI_ABSOLUTE_POINTER_PROTOCOL {
  static constexpr EFI_GUID Guid = "8d59d32b-c655-4ae9-9b15-f25904992a43"_guid;

  EFI_STATUS(EFIAPI* Reset)(EFI_ABSOLUTE_POINTER_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* GetState)(EFI_ABSOLUTE_POINTER_PROTOCOL* This,
                               EFI_ABSOLUTE_POINTER_STATE* State);
  EFI_EVENT WaitForInput;
  EFI_ABSOLUTE_POINTER_MODE* Mode;
};

// Markers on the handles of the devices that the platform uses as its consoles.
inline constexpr EFI_GUID EFI_CONSOLE_IN_DEVICE_GUID = "d3b36f2b-d551-11d4-9a46-0090273fc14d"_guid;
inline constexpr EFI_GUID EFI_CONSOLE_OUT_DEVICE_GUID = "d3b36f2c-d551-11d4-9a46-0090273fc14d"_guid;
