// Loads every form set in the board's HII database, most of them those of the host firmware, and
// reads their values through its real configuration routing.
#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/values/alternative_configs.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"
#include "include/form_set_classes.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using namespace browser;

struct Totals {
  size_t formSets = 0;
  size_t valuesCompared = 0;
  size_t nonZeroValues = 0;
  size_t alternativeDefaults = 0;
};

// One driver of the host firmware declares its storage under one name and answers to another.
bool DriverRefuses(const FormSetRecord& formSet, const String& request) {
  const auto* driver = formSet.configAccess;
  const char16_t* progress = nullptr;
  char16_t* results = nullptr;
  return driver &&
         driver->ExtractConfig(driver, request.CString(), &progress, &results) == EFI_NOT_FOUND;
}

// The value that came with the whole storage has to be the one that the driver gives when it is
// asked for this question alone.
EFI_STATUS CompareWithDriver(FormSetRecord& formSet, StatementRecord& question, Totals& totals) {
  if (!question.HasEditCopy() || !OccupiesStorage(question) || question.IsPassword())
    return EFI_SUCCESS;
  const SavedValue loaded = MUST(SavedValue::Of(question));
  if (Failed(PeekQuestionValue(formSet, *question.form, question))) {
    Log("  question 0x%x is unknown to its driver", question.questionId);
    Check(DriverRefuses(formSet, MUST(QuestionRequest(question))));
  } else {
    if (!Check(loaded.Equals(question)))
      Log("  question 0x%x differs", question.questionId);
    ++totals.valuesCompared;
    totals.nonZeroValues += !question.HoldsText() && HiiValueToUint64(question.hiiValue) != 0;
  }
  totals.alternativeDefaults +=
      Succeeded(GetDefaultFromAltConfig(question, EFI_HII_DEFAULT_CLASS_STANDARD));
  loaded.Restore(question);
  return EFI_SUCCESS;
}

EFI_STATUS CheckFormSet(EFI_HII_HANDLE handle, const PackagedFormSet& packaged, Totals& totals) {
  Log("%s (%g)", MUST(GetToken(packaged.title, handle)), packaged.guid);
  FormSetRecord& formSet = *MUST(LoadFormSet(handle, packaged.guid));
  const size_t comparedBefore = totals.valuesCompared;
  for (const auto& form : formSet.forms) {
    for (const auto& question : form->statements)
      TRY(CompareWithDriver(formSet, *question, totals));
    MUST(RebuildFormRecords(*form));
  }
  Log("  %d forms, %d statements, %d values read", formSet.forms.size(), formSet.nextStatementId,
      totals.valuesCompared - comparedBefore);
  ++totals.formSets;
  UnloadFormSet(formSet);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS RunChecks() {
  MUST(InitializeFormBrowser(ShippedSettings));
  Totals totals;
  Totals ofSetupUtility;  // Counted apart, or our own pages would be enough to pass.
  for (EFI_HII_HANDLE handle : MUST(ListHiiHandles(EFI_HII_PACKAGE_FORMS))) {
    const Bytes packageList = MUST(ExportHiiPackageList(handle));
    FormSetFinder finder{packageList};
    while (const auto formSet = finder.Next())
      CheckSucceeded(CheckFormSet(
          handle, *formSet, formSet->HasClass(SetupUtilityClassGuid) ? ofSetupUtility : totals));
  }
  Log("%d form sets of the host, %d values read, %d not zero, %d alternative defaults",
      totals.formSets, totals.valuesCompared, totals.nonZeroValues, totals.alternativeDefaults);
  Check(totals.formSets >= 5 && totals.valuesCompared >= 200 && totals.nonZeroValues > 0 &&
        totals.alternativeDefaults > 0);
  return EFI_SUCCESS;
}

}  // namespace qyx::test
