// Sets the state of a running SendForm aside while a callback has started another.
#pragma once

#include "formbrowser/browser.h"

namespace qyx::browser {

// One for each SendForm. The outermost has nothing to set aside.
class BrowserContext : Pinned {
 public:
  BrowserContext();
  // The inner run has to have freed all that it made.
  ~BrowserContext();

  bool IsNested() const { return outer_ != nullptr; }

  // Of the runs that wait for the innermost one.
  static bool IsShownByOuterRun(EFI_HII_HANDLE handle);
  static bool IsUsedByOuterRun(const BrowserStorage& storage);

  // For every run, the innermost included.
  static void OnFormsPackageRemoved(EFI_HII_HANDLE handle);

 private:
  void ExchangeWithBrowser();

  BrowserContext* outer_;

  // The members of BrowserPrivateData of the same names.
  Vector<FormSetRecord*> loadedFormSets_;
  Vector<FormSetRecord*> activeFormSets_;
  FormSetRecord* currentFormSet_ = nullptr;
  Vector<EFI_HII_HANDLE> handles_;
  size_t givenHandleCount_ = 0;
  uint32_t currentHandleIndex_ = 0;
  Vector<EFI_HII_HANDLE> pendingHandles_;
  Vector<uint32_t> pageIds_;
  Vector<PageRecord> pages_;
  HotKeyEntry* hotKeys_ = nullptr;
  uint32_t hotKeyCount_ = 0;
  Selection* currentSelection_ = nullptr;
  bool multiHandleRun_ = false;
  bool resetRequired_ = false;
  bool exitRequired_ = false;
  RunState run_;

  PageDisplayRecord* currentPage_ = nullptr;
  StatementDisplayRecord* currentStatement_ = nullptr;
  // A copy of the list's head. The entries go on pointing at the head itself.
  LIST_ENTRY formViewHistory_;
};

}  // namespace qyx::browser
