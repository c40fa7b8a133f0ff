// What every window of the engine may use: the settings, the form browser and the engine's texts.
#pragma once

#include "displayengine/setup/developer/profiler.h"
#include "displayengine/setup/settings.h"
#include "include/browser_service.h"
#include "include/geometry.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/string.h"
#include "platform/uefi/hii.h"

namespace qyx::canvas {

class EngineContext : Pinned {
 public:
  EngineContext(const Settings& settings, BrowserServiceProtocol& browser)
      : settings(settings), browser(browser) {}
  ~EngineContext();

  EFI_STATUS Start();

  const Settings settings;
  BrowserServiceProtocol& browser;
  EFI_HII_HANDLE stringPackage = nullptr;
  Owned<Profiler> profiler;
};

const Settings& BuildSettings();
BrowserServiceProtocol& Browser();

// In the platform's language. EFI_UNSUPPORTED in the variant without a string package.
Result<String> EngineString(EFI_STRING_ID id);

// Null when there is none. What these records point to lasts only until the browser rebuilds the
// page, so no control keeps any of it.
inline const PageDisplayRecord* CurrentPage() { return Browser().currentPage; }
inline const StatementDisplayRecord* CurrentStatement() { return Browser().currentStatement; }

using OwnedStatement = Owned<StatementDisplayRecord>;

// A statement of the current page.
Result<OwnedStatement> GetStatement(uint32_t statementId);
Result<OwnedStatement> GetQuestion(uint32_t pageId, uint16_t questionId);

// Tells the browser that the user has moved to this statement.
void SelectStatement(const StatementDisplayRecord& statement);
// Selects a check box and turns it over.
void ToggleCheckBox(const StatementDisplayRecord& statement);

Size ScreenSize();

}  // namespace qyx::canvas
