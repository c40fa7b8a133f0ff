// The members of FormBrowserExtension2Protocol, but for ExecuteAction.
#pragma once

#include "include/form_browser_extension.h"
#include "platform/runtime/string.h"

namespace qyx::browser {

struct HotKeyRecord {
  EFI_INPUT_KEY key;
  uint32_t action;  // BrowserAction bits
  uint16_t defaultId;
  String help;
};

// Fills both tables, and makes the lists of the second empty.
void InitializeExtensions(FormBrowserExtensionProtocol& first,
                          FormBrowserExtension2Protocol& second);

}  // namespace qyx::browser
