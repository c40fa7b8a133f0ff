// How other drivers steer the form browser: scope, hot keys, exit handler, and actions.
#pragma once

#include "platform/uefi/base.h"
#include "platform/uefi/console.h"

namespace qyx {

// How far a load of defaults, a discard or a submit reaches.
enum class BrowserScope : uint32_t {
  Form = 0,
  FormSet = 1,
  System = 2,
};

// The bits of an action.
struct BrowserAction {
  static constexpr uint32_t Discard = 0x01;
  static constexpr uint32_t Default = 0x02;
  static constexpr uint32_t Submit = 0x04;
  static constexpr uint32_t Reset = 0x08;
  static constexpr uint32_t Exit = 0x10;
};

enum class SaveReminderResult : uint32_t {
  NoChanges = 0,
  Saved = 1,
  Discarded = 2,
  Cancelled = 3,
};

using BrowserExitHandler = void(EFIAPI*)();

// The first version. The browser has the table, but does not install it.
struct FormBrowserExtensionProtocol {
  EFI_STATUS(EFIAPI* SetScope)(BrowserScope scope);
  EFI_STATUS(EFIAPI* RegisterHotKey)(const EFI_INPUT_KEY* key, uint32_t action, uint16_t defaultId,
                                     const char16_t* help);
  void(EFIAPI* RegisterExitHandler)(BrowserExitHandler handler);
  SaveReminderResult(EFIAPI* SaveReminder)();
};

struct FormBrowserExtension2Protocol {
  static constexpr EFI_GUID Guid = "a770c357-b693-4e6d-a6cf-d21c728e550b"_guid;
  static constexpr uint64_t CurrentVersion = 0x10000;

  uint64_t version;
  EFI_STATUS(EFIAPI* SetScope)(BrowserScope scope);
  // Action 0 unregisters the key.
  EFI_STATUS(EFIAPI* RegisterHotKey)(const EFI_INPUT_KEY* key, uint32_t action, uint16_t defaultId,
                                     const char16_t* help);
  void(EFIAPI* RegisterExitHandler)(BrowserExitHandler handler);
  BOOLEAN(EFIAPI* IsBrowserDataModified)();
  EFI_STATUS(EFIAPI* ExecuteAction)(uint32_t action, uint16_t defaultId);
  LIST_ENTRY formViewHistory;    // the forms visited, oldest first
  LIST_ENTRY questionOverrides;  // kept empty

  // Not part of this version of the table. The virtual board's boot manager calls it without
  // looking at the version, and boots nothing from its menu unless the answer is false.
  BOOLEAN(EFIAPI* NeedsReset)();
};
static_assert(offsetof(FormBrowserExtension2Protocol, NeedsReset) == 80);

}  // namespace qyx
