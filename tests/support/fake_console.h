// A keyboard and a text screen. Each installs itself on `onHandle`, or on a new one.
#pragma once

#include <deque>
#include <list>
#include <string>
#include <vector>

#include "platform/runtime/guard.h"
#include "platform/uefi/console.h"

namespace qyx::test {

class FakeKeyboard : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL,
                     public EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL,
                     Pinned {
 public:
  explicit FakeKeyboard(EFI_HANDLE onHandle = nullptr);
  // Becomes `ConIn` of the system table.
  void MakeConsole();

  // The key is there at once, and a reset drops it. For one that is pressed while the code under
  // test waits, call these from `bed.events.WhenIdle`, or use the "Later" forms, which do.
  void Push(const EFI_KEY_DATA& key);
  void Press(uint16_t scanCode, uint32_t modifiers = 0);
  void Type(std::u16string_view text, uint32_t modifiers = 0);
  void PressLater(uint16_t scanCode, uint32_t modifiers = 0);
  void TypeLater(std::u16string_view text, uint32_t modifiers = 0);

  size_t NotificationCount() const { return notifications_.size(); }

  EFI_HANDLE handle;
  std::deque<EFI_KEY_DATA> waiting;
  EFI_KEY_TOGGLE_STATE toggleState = EFI_TOGGLE_STATE_VALID;
  size_t resets = 0;

 private:
  struct Notification {
    EFI_KEY_DATA key;
    EFI_KEY_NOTIFY_FUNCTION function;
  };

  EFI_STATUS DoReset(BOOLEAN extended);
  EFI_STATUS DoReadKeyStroke(EFI_INPUT_KEY* key);
  EFI_STATUS DoReadKeyStrokeEx(EFI_KEY_DATA* key);
  EFI_STATUS DoSetState(const EFI_KEY_TOGGLE_STATE* state);
  EFI_STATUS DoRegisterKeyNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION function,
                                 void** registration);
  EFI_STATUS DoUnregisterKeyNotify(void* registration);

  std::list<Notification> notifications_;
};

// Its modes are 80x25, 80x50 and 100x31.
class FakeTextOutput : public EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, Pinned {
 public:
  explicit FakeTextOutput(EFI_HANDLE onHandle = nullptr);
  ~FakeTextOutput();
  // Becomes `ConOut` and `StdErr` of the system table.
  void MakeConsole();

  EFI_HANDLE handle;
  std::u16string output;             // Everything that was ever written.
  std::vector<std::u16string> rows;  // What the screen shows.
  size_t clears = 0;

 private:
  EFI_STATUS DoReset(BOOLEAN extended);
  EFI_STATUS DoOutputString(const char16_t* text);
  EFI_STATUS DoTestString(const char16_t* text);
  EFI_STATUS DoQueryMode(size_t number, size_t* columns, size_t* rowCount);
  EFI_STATUS DoSetMode(size_t number);
  EFI_STATUS DoSetAttribute(size_t attribute);
  EFI_STATUS DoClearScreen();
  EFI_STATUS DoSetCursorPosition(size_t column, size_t row);
  EFI_STATUS DoEnableCursor(BOOLEAN visible);
  void Blank();
  void Put(char16_t character);
  void LineFeed();

  EFI_SIMPLE_TEXT_OUTPUT_MODE mode_{};
};

}  // namespace qyx::test
