#include "formbrowser/browsing/browser_context.h"

#include "formbrowser/browsing/display_loop.h"
#include "formbrowser/model/lookup.h"

namespace qyx::browser {
namespace {

void NoteRemoval(RunState& run, EFI_HII_HANDLE handle) {
  const Selection* selection = run.currentSelection;
  run.formSetChanged = true;
  if (selection != nullptr && selection->hiiHandle == handle)
    run.reloadWanted = true;
  for (ImportSource& source : run.importSources) {
    // The form on display may have questions of it, which must not reach a driver that has gone.
    if (source.formSet->hiiHandle == handle)
      source.stale = run.reloadWanted = true;
  }
}

}  // namespace

BrowserContext::BrowserContext()
    : nested_(Browser().sendFormDepth++ != 0),
      formViewHistory_{&Browser().extension2.formViewHistory,
                       &Browser().extension2.formViewHistory} {
  if (IsNested()) {
    ExchangeWithBrowser();
    Browser().run.outerRun = &run_;
  }
}

BrowserContext::~BrowserContext() {
  BrowserPrivateData& browser = Browser();
  --browser.sendFormDepth;
  if (!IsNested())
    return;
  ExchangeWithBrowser();
  // The engines still show the inner form, whose records are gone.
  browser.run.redisplayWanted = true;
  if (browser.service.currentPage != nullptr)
    SendRefreshFormEvent();
}

void BrowserContext::ExchangeWithBrowser() {
  BrowserPrivateData& browser = Browser();
  std::swap(run_, browser.run);
  std::swap(currentPage_, browser.service.currentPage);
  std::swap(currentStatement_, browser.service.currentStatement);
  std::swap(formViewHistory_, browser.extension2.formViewHistory);
}

void BrowserContext::OnFormsPackageRemoved(EFI_HII_HANDLE handle) {
  for (RunState* run = &Browser().run; run != nullptr; run = run->outerRun)
    NoteRemoval(*run, handle);
}

}  // namespace qyx::browser
