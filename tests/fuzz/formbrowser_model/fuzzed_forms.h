// What the harnesses of the form browser's model share.
#pragma once

#include "formbrowser/pages/display_records.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"
#include "formbrowser/values/submit.h"
#include "tests/formbrowser/support/form_bed.h"

namespace qyx::test {

// A driver with a few strings, and the four kinds of storage with ids 1 to 4.
struct FuzzedForms : FormBed {
  FuzzedForms() {
    driver.block.resize(64);
    for (const char16_t* text : {u"Name", u"Text", u"a,b", u"0x1F"})
      driver.Id(text);
    bed.variables.Set(u"Variable", TestGuid(4), Blob(8));
  }

  static forms::ifr::Ifr FormSetOf(const forms::ifr::Ifr& content) {
    using namespace forms::ifr;
    return FormSet(TestGuid(0))
        .With(VarStore(1, TestGuid(1), "Block", 64), NameValueVarStore(2, TestGuid(2)),
              EfiVarStore(3, TestGuid(3), FakeVariables::NonVolatile),
              EfiVarStore(4, TestGuid(4), FakeVariables::NonVolatile, "Variable", 8), content);
  }

  // Takes a form set, if it loads, through all that the browser does without a user.
  void Exercise(const forms::ifr::Ifr& formSet) {
    using namespace browser;
    driver.Publish(formSet);
    if (const auto loaded = LoadFormSet(driver.hiiHandle, EFI_GUID{})) {
      for (const auto& form : (*loaded)->forms)
        (void)RebuildFormRecords(*form);
      for (const auto finish : {DiscardForm, SubmitForm}) {
        (void)ExtractDefault(*loaded, nullptr, BrowserScope::FormSet, {});
        UpdateValueChangedFlags(*loaded, nullptr, BrowserScope::FormSet);
        (void)finish(*loaded, nullptr, BrowserScope::FormSet);
      }
    }
  }

  // Whatever is still allocated without the browser is a leak.
  void CheckForLeaks(size_t since) {
    browser::DestroyAllFormSets();
    bed.Unload();
    VERIFY(bed.memory.LiveAllocations(since) == 0);
  }
};

}  // namespace qyx::test
