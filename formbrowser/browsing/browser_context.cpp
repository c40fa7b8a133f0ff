#include "formbrowser/browsing/browser_context.h"

#include "formbrowser/browsing/display_loop.h"
#include "formbrowser/model/lookup.h"

namespace qyx::browser {
namespace {

void NoteRemoval(RunState& run, const Selection* selection, EFI_HII_HANDLE handle) {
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
    : outer_(std::exchange(Browser().browsing.context, this)),
      formViewHistory_{&Browser().extension2.formViewHistory,
                       &Browser().extension2.formViewHistory} {
  if (IsNested())
    ExchangeWithBrowser();
}

BrowserContext::~BrowserContext() {
  BrowserPrivateData& browser = Browser();
  browser.browsing.context = outer_;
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
  std::swap(loadedFormSets_, browser.loadedFormSets);
  std::swap(activeFormSets_, browser.activeFormSets);
  std::swap(currentFormSet_, browser.currentFormSet);
  std::swap(handles_, browser.handles);
  std::swap(givenHandleCount_, browser.givenHandleCount);
  std::swap(currentHandleIndex_, browser.currentHandleIndex);
  std::swap(pendingHandles_, browser.pendingHandles);
  std::swap(pageIds_, browser.pageIds);
  std::swap(pages_, browser.pages);
  std::swap(hotKeys_, browser.hotKeys);
  std::swap(hotKeyCount_, browser.hotKeyCount);
  std::swap(currentSelection_, browser.currentSelection);
  std::swap(multiHandleRun_, browser.multiHandleRun);
  std::swap(resetRequired_, browser.resetRequired);
  std::swap(exitRequired_, browser.exitRequired);
  std::swap(run_, browser.run);
  std::swap(currentPage_, browser.service.currentPage);
  std::swap(currentStatement_, browser.service.currentStatement);
  std::swap(formViewHistory_, browser.extension2.formViewHistory);
}

bool BrowserContext::IsShownByOuterRun(EFI_HII_HANDLE handle) {
  for (auto* context = Browser().browsing.context; context != nullptr; context = context->outer_) {
    if (context->currentSelection_ != nullptr && context->currentSelection_->hiiHandle == handle)
      return true;
  }
  return false;
}

bool BrowserContext::IsUsedByOuterRun(const BrowserStorage& storage) {
  for (auto* context = Browser().browsing.context; context != nullptr; context = context->outer_) {
    for (FormSetRecord* formSet : context->loadedFormSets_) {
      if (FindStorageReference(*formSet, storage) != nullptr)
        return true;
    }
  }
  return false;
}

void BrowserContext::OnFormsPackageRemoved(EFI_HII_HANDLE handle) {
  NoteRemoval(Browser().run, Browser().currentSelection, handle);
  for (auto* context = Browser().browsing.context; context != nullptr; context = context->outer_)
    NoteRemoval(context->run_, context->currentSelection_, handle);
}

}  // namespace qyx::browser
