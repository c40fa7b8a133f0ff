// Has the display engines attached for the length of a scope.
#pragma once

#include "formbrowser/browser.h"
#include "formbrowser/events/event_state.h"

namespace qyx::browser {

// Does nothing if they are attached already.
class [[nodiscard]] EngineSession : Pinned {
 public:
  EngineSession() {
    if (attachedHere_)
      status_ = Browser().engines.AttachDisplayEngines(Browser().settings.splitter);
  }

  ~EngineSession() {
    if (!attachedHere_)
      return;
    BrowserPrivateData& browser = Browser();
    browser.engines.DetachDisplayEngines();
    BrowserEvents().timers.Clear();
    BrowserEvents().queue.DrainDisplayEvents();
    // Only a browse that is still running has any use for the consoles after ready-to-boot.
    if (outsideAnyBrowse_)
      browser.engines.CancelReentry();
  }

  EFI_STATUS Status() const { return status_; }

 private:
  bool attachedHere_ = !Browser().engines.IsAttached();
  bool outsideAnyBrowse_ = Browser().sendFormDepth == 0;
  EFI_STATUS status_ = EFI_SUCCESS;
};

}  // namespace qyx::browser
