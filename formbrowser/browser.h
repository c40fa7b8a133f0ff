// The state of the form browser, and its entry point.
#pragma once

#include "formbrowser/consoles/engine_binding.h"
#include "formbrowser/model/evaluation_state.h"
#include "formbrowser/model/form_set.h"
#include "formbrowser/model/hii_strings.h"
#include "formbrowser/model/run_state.h"
#include "formbrowser/model/storage_record.h"
#include "formbrowser/settings.h"
#include "include/browser_dialog.h"
#include "include/browser_service.h"
#include "include/form_browser_extension.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/lock.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::browser {

struct BrowserPrivateData {
  explicit BrowserPrivateData(const BrowserSettings& buildSettings) : settings(buildSettings) {}
  EFI_STATUS Start();

  BrowserSettings settings;
  EFI_HII_HANDLE hiiHandle = nullptr;  // of the browser's own strings

  // What the browser installs, all on `handle`.
  EFI_HANDLE handle = nullptr;
  BrowserServiceProtocol service{};
  EFI_FORM_BROWSER2_PROTOCOL formBrowser2{};
  FormBrowserExtensionProtocol extensionV1{};  // never installed
  FormBrowserExtension2Protocol extension2{};
  BrowserDialogProtocol dialog{};

  // Null when the firmware lacks them.
  EFI_HII_DATABASE_PROTOCOL* hiiDatabase = nullptr;
  EFI_HII_CONFIG_ROUTING_PROTOCOL* configRouting = nullptr;
  EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* devicePathFromText = nullptr;

  // The model. A form set takes itself off both lists of `run` when it is destroyed.
  Vector<Owned<BrowserStorage>> storages;
  Vector<StringIdCache> stringIdCaches;
  uint64_t stringIdCacheSerial = 0;
  std::optional<PlatformLanguage> heldLanguage;  // while many strings are fetched in a row
  EvaluationState evaluation;
  Lock exportLock{.tpl = TPL_CALLBACK};

  BrowserScope scope = BrowserScope::FormSet;
  bool scopeWasSet = false;  // through SetScope
  BrowserExitHandler exitHandler = nullptr;

  // All that one SendForm keeps. A nested one sets it aside whole, and it comes back when that
  // ends.
  RunState run;
  uint32_t sendFormDepth = 0;  // of the SendForm calls under way, nested ones included
  EngineBinding engines;
};

// Several of the browser's protocol members get no `This`, so the state is reached through here.
// It is what every folder reads; what only the folders above the model keep, each reaches through
// an accessor of its own (such as `BrowserEvents()`), so that this header includes nothing from
// above the model.
BrowserPrivateData& Browser();

EFI_STATUS InitializeFormBrowser(const BrowserSettings& settings);

// Makes a form set the current one, which is the one that BrowserCallback answers for.
class [[nodiscard]] CurrentFormSetScope : Pinned {
 public:
  explicit CurrentFormSetScope(FormSetRecord* formSet);
  ~CurrentFormSetScope();

 private:
  FormSetWatch previous_;
};

}  // namespace qyx::browser
