// A console, as the browser keeps it.
#pragma once

#include <optional>

#include "include/display_records.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/string.h"

namespace qyx::browser {

// The ConsoleKind bits of the protocols on a handle; 0 if it is no console.
uint32_t ConsoleKindsOf(EFI_HANDLE handle);

// The engines get the base record.
class ConsoleDevice : public BrowserConsoleDevice, Pinned {
 public:
  explicit ConsoleDevice(EFI_HANDLE consoleHandle);

  bool HasInput() const { return (kinds & ConsoleKind::AnyInput) != 0; }
  bool HasOutput() const { return (kinds & ConsoleKind::AnyOutput) != 0; }
  bool IsSerial() const;

  // From now on ReadKey reads the device's keyboard, if it has one.
  void BindConsoleInput();
  std::optional<EFI_KEY_DATA> ReadKey();

  // The device is gone: nothing of it may be touched again. The record goes at the next turn of
  // the event loop.
  void MarkRemoved();
  bool IsRemoved() const { return removed_; }

  bool heldByEngine = false;  // Its engine's AttachConsole has succeeded.

 private:
  AsciiString pathText_;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* inputEx_ = nullptr;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input_ = nullptr;
  bool removed_ = false;
};

}  // namespace qyx::browser
