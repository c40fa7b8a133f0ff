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

  bool IsNested() const { return nested_; }

  // For every run, the innermost included.
  static void OnFormsPackageRemoved(EFI_HII_HANDLE handle);

 private:
  void ExchangeWithBrowser();

  const bool nested_;

  // Of the run that this one has set aside; an inner run starts from a fresh one.
  RunState run_;

  // What the engines are shown of the run sits in the protocols, whose layouts other images share,
  // so those three members are exchanged one by one.
  PageDisplayRecord* currentPage_ = nullptr;
  StatementDisplayRecord* currentStatement_ = nullptr;
  // A copy of the list's head. The entries go on pointing at the head itself.
  LIST_ENTRY formViewHistory_;
};

}  // namespace qyx::browser
