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

// A driver with a few strings, the four kinds of storage with ids 1 to 4, and a PCD of each type
// for the vendor's PCD operand to read.
struct FuzzedForms : FormBed {
  // Tokens 1 to 6 are of 8, 16, 32 and 64 bits, a boolean and a pointer; 2 and 1 hold the same
  // number, so that a comparison of the first two can go either way.
  static constexpr EFI_GUID PcdSpace = "1d09183d-66a4-489d-9fca-ca8e6feff971"_guid;

  FuzzedForms() {
    driver.block.resize(64);
    for (const char16_t* text : {u"Name", u"Text", u"a,b", u"0x1F"})
      driver.Id(text);
    bed.variables.Set(u"Variable", TestGuid(4), Blob(8));
    bed.pcds.Set(Pcd<uint8_t>{PcdSpace, 1}, 7);
    bed.pcds.Set(Pcd<uint16_t>{PcdSpace, 2}, 7);
    bed.pcds.Set(Pcd<uint32_t>{PcdSpace, 3}, 0x12345678);
    bed.pcds.Set(Pcd<uint64_t>{PcdSpace, 4}, uint64_t{1} << 40);
    bed.pcds.Set(Pcd<bool>{PcdSpace, 5}, true);
    bed.pcds.Set(Pcd<ByteSpan>{PcdSpace, 6}, Blob{1, 2, 3});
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
