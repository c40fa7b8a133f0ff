/*
 * Checks what a submit or a discard does at the scope of a form, a form set or the whole system.
 * Most tests load form sets with two edited questions, run one operation, and compare the driver's
 * block, the storage's two copies and the list of routed configurations. Refusals by a driver or
 * by a no-submit condition are set up to see which changes survive and which are saved anyway. The
 * outcome also shows in the browser's run state, such as a required reset, which carries over from
 * one call to the next within a test.
 */
#include "formbrowser/values/submit.h"

#include "formbrowser/model/selection.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/validation.h"
#include "platform/runtime/protocol.h"
#include "tests/formbrowser/model/model_test.h"

namespace qyx::browser {
namespace {

using enum BrowserScope;

class SubmitTest : public ModelTest {
 protected:
  // Lets several form sets stay loaded across system-wide operations. The last two tests turn it
  // off and then find form sets unloaded.
  SubmitTest() { Browser().run.multiHandleRun = true; }

  // The flags go to question 1 alone, on form 1. Question 2, on form 2, objects to a submit while
  // its value is 13.
  static Ifr TwoForms(uint8_t flags = 0) {
    return ifr::Form(1).With(Numeric(ByteAt(0, flags))) +
           ifr::Form(2).With(Numeric(ByteAt(1)).With(NoSubmitIf(This() == Uint8(13))));
  }

  // Needs questions 1 and 2 in the form set. With TwoForms a full submit therefore leaves 1, 2 in
  // the first two bytes, and a partial one leaves 0 where nothing was saved.
  FormSetRecord& LoadEdited(FormDriver& owner, const Ifr& formSet) {
    FormSetRecord& loaded = Load(owner, formSet);
    Edit(loaded, 1, 1);
    Edit(loaded, 2, 2);
    return loaded;
  }

  // Compares just the two bytes that the questions use, whether they come from the driver's block
  // or from a storage's copy, so the block needs at least two.
  static Blob Start(const auto& block) { return BlobAt(block.data(), 2); }
};

TEST_F(SubmitTest, AFormRoutesOnlyItsOwnQuestions) {
  FormSetRecord& formSet = LoadEdited(driver, FormSetOf(TwoForms(EFI_IFR_FLAG_RESET_REQUIRED)));
  ASSERT_OK(SubmitForm(&formSet, formSet.forms[1].get(), Form));
  EXPECT_EQ(Start(driver.block), (Blob{0, 2}));
  EXPECT_EQ(Start(BlockOf(formSet).buffer), (Blob{0, 2}));
  // The question that asks for a reset is on form 1, which has not been submitted yet.
  EXPECT_FALSE(Browser().run.resetRequired);

  ASSERT_OK(SubmitForm(&formSet, nullptr, FormSet));
  EXPECT_EQ(Start(driver.block), (Blob{1, 2}));
  EXPECT_TRUE(Browser().run.resetRequired);
  EXPECT_FALSE(IsFormSetModified(formSet));

  // Nothing is left to save, so this submit succeeds without routing and the count stays at two.
  ASSERT_OK(SubmitForm(&formSet, nullptr, FormSet));
  EXPECT_EQ(hii.routing.routed.size(), 2u);
  // No scope has the value 3, and it must be refused rather than treated as one of the others.
  EXPECT_STATUS(SubmitForm(&formSet, nullptr, BrowserScope{3}), EFI_UNSUPPORTED);
}

TEST_F(SubmitTest, AFormSetThatConfirmsItsExitIsSubmittedUnchanged) {
  FormSetRecord& formSet =
      Load(driver, ifr::FormSet(FormSetGuid, 0, 0, {ConfirmExitClassGuid})
                       .With(VarStore(Block, StoreGuid, "Block", BlockSize), TwoForms()));
  // No question has been edited, yet one configuration is routed, unlike for an ordinary form set
  // without changes.
  ASSERT_OK(SubmitForm(&formSet, nullptr, FormSet));
  EXPECT_EQ(hii.routing.routed.size(), 1u);
}

TEST_F(SubmitTest, ARefusedStorageStaysChangedAndTheOthersAreSaved) {
  bed.variables.Set(u"Variable", TestGuid(103), Blob{0, 0});
  FormSetRecord& formSet = LoadEdited(
      driver, FormSetOf(ifr::Form(1).With(Numeric(ByteAt(0, EFI_IFR_FLAG_RESET_REQUIRED)),
                                          Numeric({.id = 2, .store = VariableBlock}))));
  // The driver refuses the block, while the variable in the same form is stored without it. The
  // error has to be reported at each scope and must not keep the 2 from reaching the variable.
  driver.routeStatus = EFI_WRITE_PROTECTED;
  for (const BrowserScope scope : {Form, FormSet, System})
    EXPECT_STATUS(SubmitForm(&formSet, formSet.forms[0].get(), scope), EFI_WRITE_PROTECTED);
  EXPECT_EQ(bed.variables.Data(u"Variable", TestGuid(103)), (Blob{2, 0}));
  EXPECT_TRUE(QuestionOf(formSet, 1).valueChanged);
  EXPECT_FALSE(QuestionOf(formSet, 2).valueChanged);
  // The question that asks for a reset was never saved, so no reset may be due yet.
  EXPECT_FALSE(Browser().run.resetRequired);

  // The refused edit is still marked as changed, so a later submit picks it up without a new edit.
  driver.routeStatus = EFI_SUCCESS;
  ASSERT_OK(SubmitForm(&formSet, nullptr, FormSet));
  EXPECT_EQ(driver.block[0], 1);
}

TEST_F(SubmitTest, ANoSubmitCheckHoldsBackOnlyWhatItCovers) {
  FormSetRecord& objecting = LoadEdited(driver, FormSetOf(TwoForms()));
  FormDriver& other = AddOwner();
  LoadEdited(other, FormSetOf(TwoForms(), OtherGuid));
  Edit(objecting, 2, 13);

  EXPECT_STATUS(SubmitForm(&objecting, nullptr, FormSet), EFI_NOT_READY);
  // The system submit reports the objection but still saves the other form set, which has nothing
  // against it. The objecting form set saves nothing, not even its valid question 1.
  EXPECT_STATUS(SubmitForm(nullptr, nullptr, System), EFI_NOT_READY);
  EXPECT_EQ(Start(driver.block), (Blob{0, 0}));
  EXPECT_EQ(Start(other.block), (Blob{1, 2}));
  // Form 1 does not contain the objecting question, so it can be submitted on its own.
  EXPECT_OK(SubmitForm(&objecting, objecting.forms[0].get(), Form));
  EXPECT_EQ(Start(driver.block), (Blob{1, 0}));
}

TEST_F(SubmitTest, TheSetupUtilityIsRoutedOnceAndLastAndOnlyThenCountsAsSaved) {
  FormSetRecord& primary = Load(driver, SetupPage(FormSetGuid, TwoForms()));
  FormDriver& secondOwner = AddOwner();
  FormSetRecord& second =
      LoadEdited(secondOwner, SetupPage(OtherGuid, TwoForms(EFI_IFR_FLAG_RESET_REQUIRED)));
  LoadEdited(AddOwner(), FormSetOf(TwoForms(), TestGuid(3)));

  driver.routeStatus = EFI_DEVICE_ERROR;
  EXPECT_STATUS(SubmitForm(nullptr, nullptr, System), EFI_DEVICE_ERROR);
  // The ordinary form set goes first although it was loaded last. The second entry starts with the
  // primary's header, so the setup storage is sent once, to the first owner, for both of its form
  // sets.
  ASSERT_EQ(hii.routing.routed.size(), 2u);
  EXPECT_TRUE(hii.routing.routed[1].starts_with(BlockOf(primary).configHdr.View()));
  // Edits made in the second form set must not count as saved when the primary's driver refuses
  // them.
  EXPECT_TRUE(IsFormSetModified(second));
  EXPECT_EQ(Start(BlockOf(second).buffer), (Blob{0, 0}));

  driver.routeStatus = EFI_SUCCESS;
  // The objection in one setup page stops the common storage from being routed, so this attempt
  // adds nothing to the list.
  Edit(second, 2, 13);
  EXPECT_STATUS(SubmitForm(nullptr, nullptr, System), EFI_NOT_READY);
  Edit(second, 2, 2);
  ASSERT_OK(SubmitForm(nullptr, nullptr, System));
  // Two entries came from the first attempt and one from this one. The values reach the primary's
  // block, while the second owner's own block is never written.
  EXPECT_EQ(hii.routing.routed.size(), 3u);
  EXPECT_EQ(Start(driver.block), (Blob{1, 2}));
  EXPECT_EQ(Start(secondOwner.block), (Blob{0, 0}));
  EXPECT_FALSE(IsFormSetModified(second));
  EXPECT_TRUE(Browser().run.resetRequired);
}

TEST_F(SubmitTest, DiscardBringsBackTheOldValuesAndTellsTheDriver) {
  driver.block[0] = 7;
  FormSetRecord& formSet = LoadEdited(driver, FormSetOf(TwoForms(EFI_IFR_FLAG_CALLBACK)));
  // Form 2 alone goes back to 0; the edit on form 1 stays.
  ASSERT_OK(DiscardForm(&formSet, formSet.forms[1].get(), Form));
  EXPECT_EQ(Start(BlockOf(formSet).editBuffer), (Blob{1, 0}));

  // Forgets any calls made before this point, so that the check below counts what the discard
  // itself causes.
  driver.calls.clear();
  driver.onCall = [](const Call&, EFI_IFR_TYPE_VALUE& value) {
    // The driver must be handed the restored 7, not the discarded 1.
    EXPECT_EQ(value.u8, 7);
    return EFI_SUCCESS;
  };
  ASSERT_OK(DiscardForm(&formSet, nullptr, FormSet));
  EXPECT_THAT(driver.calls, ElementsAre(Call{EFI_BROWSER_ACTION_CHANGED, 1}));
  EXPECT_EQ(Start(BlockOf(formSet).editBuffer), (Blob{7, 0}));
  EXPECT_FALSE(IsFormSetModified(formSet));
}

// The driver hears of every storage's old value only once all of them are back, so that no call
// carries a value that is about to be discarded.
TEST_F(SubmitTest, ADiscardTellsEachCallbackQuestionOnceOfItsRestoredValue) {
  // Both stores are answered from the same driver block, so question 1 starts at 7 and question 2,
  // at offset 1 of the second store, at 8.
  driver.block[0] = 7;
  driver.block[1] = 8;
  constexpr EFI_VARSTORE_ID Second = 5;
  FormSetRecord& formSet = LoadEdited(
      driver, ifr::FormSet(FormSetGuid)
                  .With(VarStore(Block, StoreGuid, "Block", BlockSize),
                        VarStore(Second, TestGuid(105), "Second", BlockSize),
                        ifr::Form(1).With(
                            Numeric(ByteAt(0, CallsBack)),
                            Numeric({.id = 2, .store = Second, .offset = 1, .flags = CallsBack}))));
  // The form must really span two storages, otherwise the order of restoring and calling would not
  // be tested.
  ASSERT_EQ(formSet.forms[0]->configRequests.size(), 2u);
  std::vector<std::pair<EFI_QUESTION_ID, uint8_t>> heard;
  driver.onCall = [&](const Call& call, EFI_IFR_TYPE_VALUE& value) {
    heard.emplace_back(call.questionId, value.u8);
    return EFI_SUCCESS;
  };
  driver.calls.clear();
  ASSERT_OK(DiscardForm(&formSet, formSet.forms[0].get(), Form));
  // The old values 7 and 8 arrive, one call per question, instead of the edits 1 and 2.
  EXPECT_THAT(heard, ElementsAre(std::pair(1, 7), std::pair(2, 8)));
  EXPECT_THAT(driver.calls, ElementsAre(Call{Changed, 1}, Call{Changed, 2}));
  EXPECT_FALSE(IsFormSetModified(formSet));
}

TEST_F(SubmitTest, ASystemDiscardSparesTheSetupUtilityAndUnloadsWhatNobodyShows) {
  FormSetRecord& setup = LoadEdited(driver, SetupPage(FormSetGuid, TwoForms()));
  FormSetRecord& other = LoadEdited(AddOwner(), FormSetOf(TwoForms(), OtherGuid));
  ASSERT_OK(DiscardForm(nullptr, nullptr, System));
  EXPECT_TRUE(IsFormSetModified(setup));
  EXPECT_EQ(Start(BlockOf(other).editBuffer), (Blob{0, 0}));

  // With this off the discard also unloads the ordinary form set, so its reference must not be
  // used afterwards. The setup page still has unsaved edits and stays.
  Browser().run.multiHandleRun = false;
  ASSERT_OK(DiscardForm(nullptr, nullptr, System));
  EXPECT_THAT(Browser().run.loadedFormSets, ElementsAre(&setup));
}

TEST_F(SubmitTest, ExecuteActionRunsWithoutADisplayAtSystemScope) {
  const auto* extension = Must(LocateProtocol<FormBrowserExtension2Protocol>());
  Browser().run.multiHandleRun = false;
  // The form set is published but not loaded, and its question has 8 as the default for default id
  // 1, the id passed to ExecuteAction below.
  driver.Publish(FormSetOf(ifr::Form(1).With(Numeric(ByteAt(0)).With(Default(8, 1)))));
  EXPECT_STATUS(extension->ExecuteAction(BrowserAction::Submit, 0), EFI_NOT_READY);

  ASSERT_OK(extension->SetScope(System));
  // The handler cannot capture, so it reaches the fixture through Bed() and leaves a variable as
  // proof that it ran.
  extension->RegisterExitHandler([]() EFIAPI { Bed().variables.Set(u"Left", OtherGuid, true); });
  // The actions are combined in one call. Byte 0 ends up as 8, so the defaults have to be applied
  // before the submit saves them.
  ASSERT_OK(extension->ExecuteAction(
      BrowserAction::Default | BrowserAction::Submit | BrowserAction::Reset | BrowserAction::Exit,
      1));
  EXPECT_EQ(driver.block[0], 8);
  EXPECT_TRUE(bed.variables.Find(u"Left", OtherGuid));
  EXPECT_TRUE(Browser().run.resetRequired && Browser().run.exitRequired);
  // Whatever was loaded to carry out the actions has to be unloaded again at the end.
  EXPECT_THAT(Browser().run.loadedFormSets, IsEmpty());
}

}  // namespace
}  // namespace qyx::browser
