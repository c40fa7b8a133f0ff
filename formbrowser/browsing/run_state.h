// What the browse loop keeps. A nested SendForm starts with its own RunState, and the outer one
// comes back when it ends.
#pragma once

#include "formbrowser/browsing/browser_extension.h"
#include "formbrowser/browsing/selection.h"
#include "formbrowser/browsing/timers.h"
#include "formbrowser/imports/import.h"

namespace qyx::browser {

class BrowserContext;

struct RunState {
  // The form whose form-open callbacks ran last, and whether its retrieve callbacks have run too.
  FormAddress openedForm;
  bool retrieved = false;

  bool firstDisplay = false;
  bool formSetChanged = false;  // A forms package was removed or replaced.
  bool reloadWanted = false;    // End this display, and load the form set again.
  bool redisplayWanted = false;
  bool leavingForm = false;  // The user, not a driver, asked to go back.

  // The highlight, when that is a statement without a question id.
  uint32_t rememberedStatementId = 0;

  // The form set that was left last. The engines point into it until they are shown the next.
  OwnedFormSet retiredFormSet;
  Vector<ImportSource> importSources;
  EFI_HANDLE importNotify = nullptr;
};

// What outlives a SendForm.
struct BrowsingState {
  EventQueue events;
  TimerList timers;
  Vector<HotKeyRecord> registeredHotKeys;
  Vector<IdRemapRecord> idRemaps;

  BrowserContext* context = nullptr;  // Of the innermost SendForm; null outside any.
  EFI_HANDLE stringPackageNotify = nullptr;
  bool hiddenPagesUnlocked = false;
};

}  // namespace qyx::browser
