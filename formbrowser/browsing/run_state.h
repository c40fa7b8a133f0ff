// What the browse loop keeps.
#pragma once

#include "formbrowser/browsing/browser_extension.h"
#include "formbrowser/browsing/selection.h"
#include "formbrowser/browsing/timers.h"
#include "formbrowser/dialogs/status_popup.h"
#include "formbrowser/imports/import.h"

namespace qyx::browser {

class BrowserContext;

// Of one SendForm. A nested one starts afresh, and the outer one's comes back when it ends.
struct RunState {
  // The form whose form-open callbacks ran last, and whether its retrieve callbacks have run too.
  FormAddress openedForm;
  bool retrieved = false;
  Vector<EFI_QUESTION_ID> reportedMismatches;

  bool firstDisplay = false;
  bool formSetChanged = false;   // A forms package was removed or replaced.
  bool reloadWanted = false;     // End this display, and load the form set again.
  bool redisplayWanted = false;  // End this display, and show the form again.

  // The highlight, when that is a statement without a question id.
  uint32_t rememberedStatementId = 0;

  // The form set that was shown last. The engines point into it until they are shown the next.
  OwnedFormSet retiredFormSet;
  Vector<ImportSource> importSources;
};

// What outlives a SendForm.
struct BrowsingState {
  EventQueue events;
  TimerList timers;
  Vector<HotKeyRecord> registeredHotKeys;
  Vector<IdRemapRecord> idRemaps;
  PasswordDetails passwordDetails;

  BrowserContext* context = nullptr;  // Of the innermost SendForm; null outside any.
  EFI_HANDLE stringPackageNotify = nullptr;
  uint8_t lastClockSecond = 0;
  bool hiddenPagesUnlocked = false;
};

}  // namespace qyx::browser
