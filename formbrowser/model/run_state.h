// What one SendForm keeps.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/selection.h"
#include "include/display_records.h"
#include "include/hot_key.h"
#include "platform/runtime/vector.h"

namespace qyx::browser {

// The form sets that one SendForm has parsed only to import from them.
struct ImportSource {
  OwnedFormSet formSet;
  bool stale = false;  // Its forms package was removed.
};

// Of one SendForm. A nested one starts afresh, and the outer one's comes back when it ends, so
// everything that belongs to one run has to be a member here: a nested SendForm sets the record
// aside whole.
struct RunState {
  Vector<FormSetRecord*> loadedFormSets;  // in the order of loading, one for each HII handle
  Vector<FormSetRecord*> activeFormSets;  // those of this SendForm
  FormSetRecord* currentFormSet = nullptr;

  // The handles given to SendForm, then those that links and imports brought in. The high half of a
  // page id is an index into them.
  Vector<EFI_HII_HANDLE> handles;
  size_t givenHandleCount = 0;
  uint32_t currentHandleIndex = 0;
  Vector<EFI_HII_HANDLE> pendingHandles;  // whose form sets SendForm has yet to load
  Vector<uint32_t> pageIds;               // of every form of every active form set
  Vector<PageRecord> pages;               // the setup menu
  HotKeyEntry* hotKeys = nullptr;         // of the current page; pool, ended by a zeroed entry
  uint32_t hotKeyCount = 0;

  Selection* currentSelection = nullptr;
  bool multiHandleRun = false;
  bool resetRequired = false;
  bool exitRequired = false;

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

  // The run of the SendForm that this one is nested in, set aside until this one ends.
  RunState* outerRun = nullptr;
};

}  // namespace qyx::browser
