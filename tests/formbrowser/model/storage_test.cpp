/*
 * Checks how question values travel between a driver, the storage copy and the edit copy of a
 * storage, and which of the three each step may touch. A typical test seeds the driver's block,
 * names or EFI variables, loads a form set built from IFR, edits questions, submits, and then
 * looks at what was routed and what a reread from a chosen source gives. Later tests cover buffers
 * shared between form sets, the browser callback protocol, passwords that must leave no trace, and
 * the wording of configuration requests. The fixture's driver, HII database and variables are
 * shared state, so the order of seeding, loading and editing matters in every test.
 */
#include "formbrowser/values/storage.h"
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/model/selection.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/clock.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/submit.h"
#include "formbrowser/values/validation.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/status_code.h"
#include "tests/formbrowser/model/model_test.h"
#include "tests/support/secret_watch.h"

namespace qyx::browser {
namespace {

using enum ValueSource;

// Adds direct reads from a chosen source, and calls through the installed browser protocol, to
// what ModelTest provides.
class StorageTest : public ModelTest {
 protected:
  using ModelTest::ModelTest;

  // Takes the form from the question itself, so the id must exist in the form set. The status is
  // returned unchecked because the malformed answers below are expected to fail.
  static EFI_STATUS Fetch(FormSetRecord& formSet, EFI_QUESTION_ID id, ValueSource source) {
    StatementRecord& question = QuestionOf(formSet, id);
    return GetQuestionValue(formSet, *question.form, question, source);
  }

  // The fetch replaces the question's current value, and that value is what is returned. A failed
  // fetch is reported but does not stop the test, so the number is then whatever the question held
  // before.
  static uint64_t Reread(FormSetRecord& formSet, EFI_QUESTION_ID id, ValueSource source) {
    EXPECT_OK(Fetch(formSet, id, source));
    return NumberOf(formSet, id);
  }

  // The size counts bytes, not characters, and is passed by reference because the protocol writes
  // the needed size back to it. On a retrieval the data must already be as long as the size
  // claims.
  static EFI_STATUS CallBrowser(size_t& size, std::u16string& data, bool retrieve,
                                const EFI_GUID* guid, const char16_t* name) {
    const auto* browser = Must(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
    return browser->BrowserCallback(browser, &size, data.data(), retrieve, guid, name);
  }

  // The text is taken by value since the protocol wants a mutable pointer. The size stays 0 even
  // for writes that succeed, so the end of the text comes from its terminator.
  static EFI_STATUS SetData(std::u16string data, const EFI_GUID* guid = nullptr,
                            const char16_t* name = nullptr) {
    size_t size = 0;
    return CallBrowser(size, data, false, guid, name);
  }
};

TEST_F(StorageTest, ThreeKindsKeepAnEditCopyUntilSubmit) {
  // Each storage is seeded so that the question's value equals its id: byte 3 holds 1, Speed holds
  // 2 and byte 1 of the variable holds 3. One loop can then check all three kinds.
  driver.block[3] = 1;
  driver.named[u"Speed"] = u"02";
  bed.variables.Set(u"Variable", TestGuid(103), Blob{0, 3});
  FormSetRecord& formSet =
      LoadForm(Numeric({.id = 1, .store = Block, .offset = 3}),
               Numeric({.id = 2, .store = Named, .offset = driver.Id(u"Speed")}),
               Numeric({.id = 3, .store = VariableBlock, .offset = 1}));

  for (const EFI_QUESTION_ID id : {1, 2, 3}) {
    EXPECT_EQ(NumberOf(formSet, id), id);
    Edit(formSet, id, 0xA0 + id);
    EXPECT_TRUE(QuestionOf(formSet, id).valueChanged);
    // Reading the storage copy puts the old value into the question, so the edit copy is read last
    // to bring the edit back before the submit.
    EXPECT_EQ(Reread(formSet, id, StorageCopy), id);
    EXPECT_EQ(Reread(formSet, id, EditCopy), 0xA0u + id);
  }
  // Editing alone must send nothing to a driver; the three new values are still held in the edit
  // copies.
  EXPECT_THAT(hii.routing.routed, IsEmpty());

  ASSERT_OK(SubmitForm(&formSet, nullptr, BrowserScope::FormSet));
  EXPECT_EQ(driver.block[3], 0xA1);
  EXPECT_EQ(driver.named[u"Speed"], u"a2");
  EXPECT_EQ(bed.variables.Data(u"Variable", TestGuid(103)), (Blob{0, 0xA3}));
  for (const EFI_QUESTION_ID id : {1, 2, 3})
    EXPECT_EQ(Reread(formSet, id, StorageCopy), 0xA0u + id);

  // The driver changes its byte behind the browser's back. A read from the driver takes the 9 into
  // the edit copy as well, while the storage copy keeps the 0xA1 of the last submit.
  driver.block[3] = 9;
  EXPECT_EQ(Reread(formSet, 1, Driver), 9u);
  EXPECT_EQ(Reread(formSet, 1, EditCopy), 9u);
  EXPECT_EQ(Reread(formSet, 1, StorageCopy), 0xA1u);
}

TEST_F(StorageTest, NamedValuesRouteAsHexadecimalText) {
  // Text is also the beginning of TextSize, so a lookup that compared just the first characters
  // would take the wrong element. The value 0078 is a single UTF-16 character, x.
  driver.named = {{u"Text", u"0078"}, {u"TextSize", u"1"}};
  FormSetRecord& formSet =
      LoadForm(Numeric({.id = 1, .store = Named, .offset = driver.Id(u"TextSize")},
                       {.size = EFI_IFR_NUMERIC_SIZE_2}),
               StringField({.id = 2, .store = Named, .offset = driver.Id(u"Text")}, 0, 4));
  StatementRecord& text = QuestionOf(formSet, 2);
  // A string question carries a string id, and the text itself is looked up in the driver's HII
  // package.
  EXPECT_EQ(Must(GetHiiString(driver.hiiHandle, text.hiiValue.value.string)), u"x");

  Edit(formSet, 1, 0x1234);
  Edit(formSet, 2, u"AB");
  ASSERT_OK(SubmitForm(&formSet, text.form, BrowserScope::Form));
  // The two-byte number gives four digits, and a text gives four digits per character: A is 0041
  // and B is 0042.
  EXPECT_EQ(ElementsIn(hii.routing.routed.at(0)), "&TextSize=1234&Text=00410042");

  // The field takes at most 4 characters, so the text is cut to "too " with its trailing space,
  // which becomes the final 0020.
  ASSERT_OK(SetQuestionText(text, u"too long"));
  ASSERT_OK(SetQuestionValue(formSet, *text.form, text, Driver));
  EXPECT_EQ(ElementsIn(hii.routing.routed.at(1)), "&Text=0074006f006f0020");
}

TEST_F(StorageTest, MalformedAnswersLeaveTheValueAlone) {
  driver.block[0] = 7;
  driver.named[u"Text"] = u"0078";
  // ByteAt(n) makes a one-byte question at offset n whose id is n + 1, so this number is question
  // 1.
  FormSetRecord& formSet =
      LoadForm(Numeric(ByteAt(0)),
               StringField({.id = 2, .store = Named, .offset = driver.Id(u"Text")}, 0, 1));
  // Of the number's answers, the first three lack a value for the element asked, 123 has more
  // digits than one byte holds, and zz is not hexadecimal. For the text, two characters exceed the
  // maximum of 1, and 004 is not a whole group of four digits.
  const std::tuple<EFI_QUESTION_ID, const char16_t*, EFI_STATUS> cases[] = {
      {1, u"", EFI_NOT_FOUND},
      {1, u"&OFFSET=0&WIDTH=1", EFI_NOT_FOUND},
      {1, u"&OFFSET=1&WIDTH=1&VALUE=01", EFI_NOT_FOUND},
      {1, u"&OFFSET=0&WIDTH=1&VALUE=123", EFI_BUFFER_TOO_SMALL},
      {1, u"&OFFSET=0&WIDTH=1&VALUE=zz", EFI_INVALID_PARAMETER},
      {2, u"&Text=00410042", EFI_BUFFER_TOO_SMALL},
      {2, u"&Text=004", EFI_INVALID_PARAMETER},
  };
  for (const auto& [id, response, status] : cases) {
    // From here on the driver gives this answer whatever it is asked, so the form set has to be
    // loaded beforehand with good values.
    driver.fixedResponse = response;
    EXPECT_STATUS(Fetch(formSet, id, Driver), status) << ToUtf8(response);
  }
  // Both questions still show what the load read, so a refused answer must not be stored even in
  // part.
  EXPECT_EQ(NumberOf(formSet, 1), 7u);
  EXPECT_EQ(QuestionText(QuestionOf(formSet, 2)), u"x");
}

TEST_F(StorageTest, PlainEfiVariablesAreReadAndWrittenAtOnce) {
  FormSetRecord& formSet = Load(
      driver, FormSetOf(Form(1).With(
                            Numeric({.id = 1, .store = Variables, .offset = driver.Id(u"Level")})) +
                        Form(2)));
  // No submit follows: the edit by itself must produce exactly one write, with the variable's
  // attributes intact.
  Edit(formSet, 1, 5);
  EXPECT_THAT(bed.variables.writes, ElementsAre(StoredVariable{
                                        u"Level", TestGuid(102), FakeVariables::NonVolatile, {5}}));

  // Only an expression of another form looks at the variable again.
  bed.variables.Set(u"Level", TestGuid(102), uint8_t{6});
  // The own form still sees the 5 it wrote, while a lookup from the second form rereads the
  // variable and finds 6. The order matters, since the second lookup refreshes the value.
  EXPECT_EQ(IdToQuestion(formSet, formSet.forms[0].get(), 1)->hiiValue.value.u8, 5);
  EXPECT_EQ(IdToQuestion(formSet, formSet.forms[1].get(), 1)->hiiValue.value.u8, 6);
}

TEST_F(StorageTest, AQuestionOutsideItsStorageDisturbsNoOther) {
  // The block has 16 bytes. Question 16 starts at the last byte but is two bytes wide, so it ends
  // one byte past the block, and question 501 lies wholly outside.
  FormSetRecord& formSet =
      LoadForm(Numeric(ByteAt(0)), Numeric(ByteAt(15), {.size = EFI_IFR_NUMERIC_SIZE_2}),
               Password(ByteAt(500), 0, 8));
  Edit(formSet, 1, 1);
  Edit(formSet, 16, 0xFFFF);
  Edit(formSet, 501, u"secret");
  ASSERT_OK(SubmitForm(&formSet, nullptr, BrowserScope::FormSet));
  // Only byte 0 has changed. Byte 15 stays 0 although half of the two-byte number would have
  // fitted there.
  EXPECT_EQ(driver.block, Join(uint8_t{1}, Blob(15)));
}

TEST_F(StorageTest, ValueReadAndWriteExpressions) {
  constexpr uint8_t Byte = EFI_IFR_TYPE_NUM_SIZE_8;
  driver.block = Join(Blob{1, 2, 3}, Blob(13));
  const EFI_STRING_ID fixed = driver.Id(u"fixed");
  // Question 1 shows its value expression, 50, instead of byte 0. Question 2 reads byte 1 and
  // multiplies, 2 * 10 = 20. The read expression of question 3 is undefined, so the stored 3
  // stands.
  FormSetRecord& formSet =
      LoadForm(Numeric(ByteAt(0)).With(Value(Uint8(50))),
               Numeric(ByteAt(1)).With(Read(Get(Block, 1, Byte) * Uint8(10)),
                                       Write(Set(Block, 9, Byte, This() + One()))),
               Numeric(ByteAt(2)).With(Read(Undefined())),
               StringField({.id = 4}, 0, 3).With(Value(StringRef(fixed))));
  EXPECT_EQ(std::tuple(NumberOf(formSet, 1), NumberOf(formSet, 2), NumberOf(formSet, 3)),
            std::tuple(50u, 20u, 3u));
  // The text is cut to the field's 3 characters, but the string that the expression refers to must
  // stay whole, since other opcodes may use the same id.
  EXPECT_EQ(QuestionText(QuestionOf(formSet, 4)), u"fix");
  EXPECT_EQ(Must(GetHiiString(driver.hiiHandle, fixed)), u"fixed");

  Edit(formSet, 1, 60);
  Edit(formSet, 2, 30);
  // A question with a value expression is not written to its storage, so byte 0 keeps 1. The write
  // expression of question 2 stores 30 + 1 = 31 at offset 9.
  EXPECT_EQ(BlockOf(formSet).editBuffer[0], 1);
  EXPECT_EQ(BlockOf(formSet).editBuffer[9], 31);
}

TEST_F(StorageTest, AnEfiVariableBufferAsksForWhatItsFormSetsUse) {
  bed.variables.Set(u"Variable", TestGuid(103), Blob{1, 2});
  // Every question made here has id 1. In the first form set the edit goes to the question at
  // offset 0, the first of the two.
  auto byte = [](uint16_t offset) {
    return Numeric({.id = 1, .store = VariableBlock, .offset = offset});
  };
  FormSetRecord& first = LoadForm(byte(0), byte(1));
  Edit(first, 1, 9);
  // The second owner sees the 9 although the variable still holds 1, because both form sets work
  // on one edit copy of the variable. Their block storages stay separate.
  FormSetRecord& second = Load(AddOwner(), FormSetOf(Form(1).With(byte(0)), OtherGuid));
  const BrowserStorage& shared = *QuestionOf(first, 1).storage;
  EXPECT_EQ(NumberOf(second, 1), 9u);
  EXPECT_NE(&BlockOf(first), &BlockOf(second));
  EXPECT_EQ(ElementsIn(shared.configRequest), "&OFFSET=0&WIDTH=1&OFFSET=1&WIDTH=1");

  // The elements asked for follow the form sets still loaded: OFFSET=1 was used by the first alone
  // and goes with it.
  UnloadFormSet(first);
  EXPECT_EQ(ElementsIn(shared.configRequest), "&OFFSET=0&WIDTH=1");
  UnloadFormSet(second);
  // With no user left the unsaved 9 is dropped, and the next load reads the variable's own 1
  // again.
  EXPECT_EQ(NumberOf(LoadForm(byte(0)), 1), 1u);
}

// A browse that opens another form set of the package on display keeps the first one loaded. The
// two share their buffer, but a question id of one names nothing in the other.
TEST_F(StorageTest, TwoFormSetsOfOnePackageShareTheirBufferButNotTheirChanges) {
  driver.block[0] = 1;
  driver.Publish(
      FormSetOf(Form(1).With(Numeric(ByteAt(0)))) +
      FormSetOf(Form(1).With(Numeric({.id = 1, .store = Block, .offset = 5})), OtherGuid));
  FormSetRecord& first = *Must(LoadFormSet(driver.hiiHandle, FormSetGuid));
  Edit(first, 1, 9);
  // The selection marks the first form set as the one on display, which is what keeps it loaded
  // while the second is opened.
  Selection selection;
  selection.formSet = &first;
  Browser().run.currentSelection = &selection;
  FormSetRecord& second = *Must(LoadFormSet(driver.hiiHandle, OtherGuid));
  BrowserStorage& shared = BlockOf(first);
  ASSERT_EQ(&BlockOf(second), &shared);
  // Question 1 of the first set is edited at offset 0, while question 1 of the second lies at
  // offset 5. Matching changes by id alone would wrongly mark the second as modified.
  EXPECT_FALSE(QuestionOf(second, 1).valueChanged);
  EXPECT_FALSE(IsFormSetModified(second));

  // What the one that stays asks for, and its edit, outlive the other.
  UnloadFormSet(second);
  EXPECT_TRUE(shared.initialized);
  EXPECT_THAT(ElementsIn(shared.configRequest), testing::HasSubstr("&OFFSET=0&WIDTH=1"));
  EXPECT_EQ(shared.editBuffer[0], 9);

  // The same form set loaded afresh takes over the changes of the old copy.
  Browser().run.currentSelection = nullptr;
  FormSetRecord& again = *Must(LoadFormSet(driver.hiiHandle, FormSetGuid));
  EXPECT_TRUE(QuestionOf(again, 1).valueChanged);
  EXPECT_EQ(NumberOf(again, 1), 9u);
  ASSERT_OK(SubmitForm(&again, nullptr, BrowserScope::FormSet));
  EXPECT_EQ(driver.block[0], 9);
}

TEST_F(StorageTest, WhatTheDriverHasAcceptedIsNotRoutedBackOverByTheNextSubmit) {
  driver.named[u"Speed"] = u"02";
  FormSetRecord& formSet = LoadForm(
      Numeric(ByteAt(0)), Numeric({.id = 2, .store = Named, .offset = driver.Id(u"Speed")}),
      Numeric(ByteAt(2)));
  FormRecord& form = *formSet.forms[0];
  // The values are put into the questions and sent straight to the driver, so they bypass the
  // usual edit and submit.
  for (const EFI_QUESTION_ID id : {1, 2}) {
    StatementRecord& question = QuestionOf(formSet, id);
    question.hiiValue.value.u8 = 0x50 + id;
    ASSERT_OK(SetQuestionValue(formSet, form, question, Driver));
  }
  EXPECT_EQ(std::tuple(driver.block[0], driver.named[u"Speed"]), std::tuple(0x51, u"52"));
  // Once the driver has accepted a value, the copies have to agree with it, or the form set would
  // still count as modified.
  EXPECT_FALSE(IsFormSetModified(formSet));

  // Byte 2 shares its block with byte 0. If the copies still held the old contents, this submit
  // could put 0 back over the 0x51 that the driver already has.
  Edit(formSet, 3, 7);
  ASSERT_OK(SubmitForm(&formSet, nullptr, BrowserScope::FormSet));
  EXPECT_EQ(std::tuple(driver.block[0], driver.named[u"Speed"], driver.block[2]),
            std::tuple(0x51, u"52", 7));
}

TEST_F(StorageTest, StoragesGoWithTheirPackageButNotUnderAFormSet) {
  FormSetRecord& formSet = LoadForm(Numeric(ByteAt(0)));
  // The packages are gone, but the loaded form set still uses its storages, so the first cleanup
  // must free none of the four. After the unload a second cleanup brings them down to two.
  ASSERT_OK(RemoveHiiPackages(driver.hiiHandle));
  FreeUnusedStorages();
  EXPECT_EQ(Browser().storages.size(), 4u);
  UnloadFormSet(formSet);
  FreeUnusedStorages();
  EXPECT_EQ(Browser().storages.size(), 2u);
}

TEST_F(StorageTest, BrowserCallbackReadsAndWritesTheEditCopy) {
  FormSetRecord& formSet = LoadForm(Numeric(ByteAt(2)));
  // Without a current form set an unnamed call has nothing to refer to and is not ready, while a
  // named buffer storage is simply not found.
  EXPECT_STATUS(SetData(u""), EFI_NOT_READY);
  EXPECT_STATUS(SetData(u"", &StoreGuid, u"Block"), EFI_NOT_FOUND);

  // The scope makes this the current form set for the calls below and has to outlive them. A GUID
  // without a name, or with an unknown name, still finds nothing.
  const CurrentFormSetScope current{&formSet};
  EXPECT_STATUS(SetData(u"", &StoreGuid), EFI_NOT_FOUND);
  EXPECT_STATUS(SetData(u"", &StoreGuid, u"Other"), EFI_NOT_FOUND);
  EXPECT_OK(SetData(u"OFFSET=2&WIDTH=1&VALUE=7f", &StoreGuid, u"Block"));
  // Offsets are hexadecimal, so OFFSET=10 is byte 16, one past the block. The whole text is
  // refused: the 11 for byte 2 must not stay, as the 7f read back below shows.
  EXPECT_TRUE(Failed(SetData(u"OFFSET=2&WIDTH=1&VALUE=11&OFFSET=10&WIDTH=1&VALUE=00")));
  // The callback changes the edit copy, and the driver keeps its old byte until a submit.
  EXPECT_EQ(driver.block[2], 0);

  const std::u16string expected = u"OFFSET=2&WIDTH=1&VALUE=7f";
  std::u16string data(expected.size(), u'?');
  // The text has 25 characters, or 50 bytes, which leaves no room for the terminator. The first
  // call fails and sets the size to 52, and the second uses that size; its terminator lands on the
  // string's own.
  size_t size = 2 * expected.size();
  EXPECT_STATUS(CallBrowser(size, data, true, nullptr, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2 * expected.size() + 2);
  EXPECT_OK(CallBrowser(size, data, true, nullptr, nullptr));
  EXPECT_EQ(data, expected);
}

// A request says that the variable has been read. Were the bytes that a driver sets to stand in
// for one, the next form set to use the variable would show them and the old rest of the copy.
TEST_F(StorageTest, BytesSetInAVariableThatNoFormSetUsesDoNotStandInForItsRead) {
  constexpr EFI_GUID VariableGuid = TestGuid(103);
  bed.variables.Set(u"Variable", VariableGuid, Blob{1, 2});
  auto byte = [](uint16_t offset) {
    return Numeric(
        {.id = static_cast<EFI_QUESTION_ID>(offset + 1), .store = VariableBlock, .offset = offset});
  };
  // Loading and unloading leaves the storage known but without a user, which is the state that the
  // next call needs.
  UnloadFormSet(LoadForm(byte(0), byte(1)));
  // If this 9 counted as a read, the load below would show 9 and the old 2 instead of 5 and 6.
  ASSERT_OK(SetData(u"OFFSET=0&WIDTH=1&VALUE=09", &VariableGuid, u"Variable"));
  bed.variables.Set(u"Variable", VariableGuid, Blob{5, 6});
  FormSetRecord& formSet = LoadForm(byte(0), byte(1));
  EXPECT_EQ(std::tuple(NumberOf(formSet, 1), NumberOf(formSet, 2)), std::tuple(5u, 6u));
}

TEST_F(StorageTest, TheCopiesOfSystemConfigStayEqual) {
  const Ifr form = Form(1).With(Numeric(ByteAt(0)), Numeric(ByteAt(1)).With(Default(77)));
  // Each owner declares the same setup storage, here at its full size, then with 3 bytes and later
  // with 4, so every update must be cut to the size of the copy that receives it.
  FormSetRecord& first = Load(driver, SetupPage(FormSetGuid, form));
  FormSetRecord& small = Load(AddOwner(), SetupPage(OtherGuid, form, 3));
  Edit(first, 1, 1);
  {
    const CurrentFormSetScope current{&first};
    // The digits run from the high byte down, so 0403 puts 3 at offset 2 and 4 at offset 3. The
    // three-byte copy takes the 3 and has no place for the 4.
    ASSERT_OK(SetData(u"OFFSET=2&WIDTH=2&VALUE=0403"));
  }
  EXPECT_EQ(BlobOf(BlockOf(small).editBuffer), (Blob{1, 0, 3}));

  // One that comes late gets the edits, and the defaults that it falls back to reach nobody.
  FormDriver& mute = AddOwner();
  // The driver's refusal makes the load fall back to defaults, which gives 77 at offset 1. The
  // other bytes come from the edits already made in the other copies.
  mute.extractStatus = EFI_NOT_FOUND;
  EXPECT_EQ(BlobOf(BlockOf(Load(mute, SetupPage(TestGuid(3), form, 4))).editBuffer),
            (Blob{1, 77, 3, 4}));
  EXPECT_EQ(BlockOf(first).editBuffer[1], 0);

  // A discard has to reach the other copies too, otherwise they would keep the edit that the first
  // has given up.
  ASSERT_OK(DiscardForm(&first, nullptr, BrowserScope::FormSet));
  EXPECT_EQ(BlockOf(small).editBuffer[0], 0);
}

TEST_F(StorageTest, APasswordIsInTheHiiPackageOnlyDuringItsCallback) {
  // The first 8 bytes hold the four characters of question 1's password. The 8 zero bytes after
  // them are the empty password of question 9.
  driver.block = Join(std::u16string{u"kept"}, Blob(8));
  FormSetRecord& formSet = LoadForm(Password(ByteAt(0), 0, 4), Password(ByteAt(8), 0, 4),
                                    Password({.id = 20, .flags = EFI_IFR_FLAG_CALLBACK}, 0, 8));
  auto check = [&](EFI_QUESTION_ID id, std::optional<StringView> password) {
    return CheckPassword(formSet, *formSet.forms[0], QuestionOf(formSet, id), password);
  };
  EXPECT_OK(check(1, u"kept"));
  // No text at all differs from an empty text: question 1 accepts the former and refuses the
  // latter.
  EXPECT_OK(check(1, std::nullopt));
  EXPECT_STATUS(check(1, u"kep"), EFI_NOT_READY);
  EXPECT_STATUS(check(1, u""), EFI_NOT_READY);
  EXPECT_OK(check(9, u""));
  EXPECT_STATUS(check(9, u"any"), EFI_NOT_READY);
  EXPECT_FALSE(hii.database.HoldsText(u"kept"));

  // Question 20 has no storage, so the driver decides. It gets the text through a string id that
  // has to be readable during the call, and id 0 stands for no text at all.
  driver.onCall = [&](const Call&, EFI_IFR_TYPE_VALUE& value) {
    if (value.string == 0)
      return EFI_ABORTED;
    return Must(GetHiiString(driver.hiiHandle, value.string)) == u"sesame" ? EFI_SUCCESS
                                                                           : EFI_NOT_READY;
  };
  EXPECT_STATUS(check(20, u"wrong"), EFI_NOT_READY);
  EXPECT_STATUS(check(20, std::nullopt), EFI_ABORTED);
  EXPECT_OK(check(20, u"sesame"));
  // The check reaches the driver as a CHANGING call, and once it returns the text must be gone
  // from the package again.
  EXPECT_EQ(driver.calls.back(), (Call{EFI_BROWSER_ACTION_CHANGING, 20}));
  EXPECT_FALSE(hii.database.HoldsText(u"sesame"));
}

// The watch is declared before anything is loaded and destroyed last, so it spans the whole life
// of the passwords. The word reads the same backwards, so the order of its characters does not
// matter where a block's digits run from the high end.
TEST_F(StorageTest, NoFreedMemoryHoldsAPassword) {
  // The text, its digits as a named value, and its digits as a block.
  const SecretWatch watch{{u"qzq", u"0071007a0071", u"0071007A0071"}};
  driver.block = driver.alternativeBlocks[0] = Join(std::u16string{u"qzq"}, Blob(10));
  // The 400 digits of Long make 100 characters, the most that question 3 takes.
  driver.named = {{u"Key", u"0071007a0071"}, {u"Long", std::u16string(400, u'0')}};
  driver.onCall = [](const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; };
  // Both conditions work on copies of the password, and both must come out false or the submit
  // below would be refused: the two passwords are equal, and the joined text has 6 characters.
  const Ifr checks = NoSubmitIf(This() != ValueOf(2)) +
                     NoSubmitIf(Length(Catenate(This(), ToLower(This()))) == Zero());
  FormSetRecord& formSet =
      LoadForm(Password(ByteAt(0), 0, 4).With(checks), Rule(1, ValueOf(1)), Numeric(ByteAt(8)),
               Password({.id = 2, .store = Named, .offset = driver.Id(u"Key")}, 0, 4),
               Password({.id = 3, .store = Named, .offset = driver.Id(u"Long")}, 0, 100),
               Password({.id = 4, .flags = EFI_IFR_FLAG_CALLBACK}, 0, 4));
  EXPECT_FALSE(hii.database.HoldsText(u"qzq"));

  FormRecord& form = *formSet.forms[0];
  ASSERT_OK(CheckPassword(formSet, form, QuestionOf(formSet, 4), u"qzq"));
  for (const EFI_QUESTION_ID id : {1, 2}) {
    ASSERT_EQ(QuestionText(QuestionOf(formSet, id)), u"qzq");
    ASSERT_OK(SetQuestionValue(formSet, form, QuestionOf(formSet, id), Driver));
  }
  const CurrentFormSetScope current{&formSet};
  std::u16string data(200, u'\0');
  size_t size = data.size() * sizeof(char16_t);
  // The retrieval fills the buffer with the block's text, password digits included, and the next
  // call hands the same text back. The order cannot be swapped.
  ASSERT_OK(CallBrowser(size, data, true, &StoreGuid, u"Block"));
  ASSERT_OK(CallBrowser(size, data, false, &StoreGuid, u"Block"));
  ASSERT_OK(ExtractDefault(&formSet, nullptr, BrowserScope::FormSet, {}));
  // The edit next to the password gives the submit a change to route from the same block.
  Edit(formSet, 9, 1);
  ASSERT_OK(SubmitForm(&formSet, nullptr, BrowserScope::FormSet));
  ASSERT_EQ(driver.block[8], 1);

  // The unload and the cleanup release the remaining copies, which has to happen while the watch
  // is still alive.
  UnloadFormSet(formSet);
  ASSERT_OK(RemoveHiiPackages(driver.hiiHandle));
  FreeUnusedStorages();
}

// The HII package is exported to anyone who asks, so an expression that gives a password's own
// text, or a text made of it, must not leave that text behind once its user has it.
TEST_F(StorageTest, AnExpressionOfAPasswordLeavesNoTextInTheHiiPackage) {
  driver.block = Join(std::u16string{u"qzq"}, Blob(10));
  const Expression tail = StringRef(driver.Id(u"!"));
  // The password reaches a result by several ways: a direct reference, a rule, a map, a value
  // expression run during the load, and a default that joins it with another text.
  FormSetRecord& formSet =
      LoadForm(Password(ByteAt(0), 0, 4), Rule(1, ValueOf(1)),
               SuppressIf(ValueOf(1)).With(Numeric(ByteAt(8))),
               GrayOutIf(RuleRef(1)).With(Numeric(ByteAt(9))),
               SuppressIf(Map(Zero(), {{Zero(), ValueOf(1)}})).With(Numeric(ByteAt(10))),
               Password({.id = 20}, 0, 4).With(Value(RuleRef(1))),
               Password({.id = 21}, 0, 8).With(Default(Catenate(ValueOf(1), tail))));
  EXPECT_FALSE(hii.database.HoldsText(u"qzq"));
  EXPECT_EQ(QuestionText(QuestionOf(formSet, 20)), u"qzq");

  FormRecord& form = *formSet.forms[0];
  // These conditions yield a text rather than a truth value, so the questions stay visible.
  // Evaluating them here shows that the text is not left behind.
  for (const EFI_QUESTION_ID id : {9, 10, 11})
    EXPECT_EQ(EvaluateExpressionList(QuestionOf(formSet, id).conditions, formSet, &form),
              Visibility::Visible);
  // Question 21 has no storage, so these defaults reach it, and its expression gives qzq and the
  // exclamation mark.
  ASSERT_OK(ExtractDefault(&formSet, nullptr, BrowserScope::FormSet,
                           {.kind = DefaultKind::WithoutStorage}));
  EXPECT_EQ(QuestionText(QuestionOf(formSet, 21)), u"qzq!");
  EXPECT_FALSE(hii.database.HoldsText(u"qzq"));
}

TEST_F(StorageTest, ANameThatQuestionsShareIsRoutedOnce) {
  const EFI_STRING_ID name = driver.Id(u"Shared");
  FormSetRecord& formSet = LoadForm(Numeric({.id = 1, .store = Named, .offset = name}),
                                    Numeric({.id = 2, .store = Named, .offset = name}));
  // Both questions stand for one element of the storage. Editing either must send the name a
  // single time, with the new value.
  Edit(formSet, 1, 7);
  ASSERT_OK(SubmitForm(&formSet, nullptr, BrowserScope::FormSet));
  EXPECT_EQ(ElementsIn(hii.routing.routed.at(0)), "&Shared=07");
}

// A form set that is loaded again asks for what its storage already holds, and adds nothing; a
// request that only looks like the beginning of the storage's adds what the storage lacks.
TEST_F(StorageTest, AMergedRequestGainsJustTheElementsThatTheStorageLacks) {
  constexpr StringView Header = u"GUID=00&NAME=00&PATH=00";
  // The risky cases share their first characters: WIDTH=2 begins WIDTH=20, and Speed begins
  // Speeds. Both must be added as elements of their own, while a true subset adds nothing.
  const struct {
    StorageType type;
    std::u16string held;  // after the header; none when empty
    std::u16string request;
    std::string merged;
  } cases[] = {
      {StorageType::Buffer, u"&OFFSET=0&WIDTH=1&OFFSET=1&WIDTH=2",
       u"&OFFSET=0&WIDTH=1&OFFSET=1&WIDTH=2", "&OFFSET=0&WIDTH=1&OFFSET=1&WIDTH=2"},
      {StorageType::Buffer, u"&OFFSET=0&WIDTH=1&OFFSET=1&WIDTH=2", u"&OFFSET=0&WIDTH=1",
       "&OFFSET=0&WIDTH=1&OFFSET=1&WIDTH=2"},
      {StorageType::Buffer, u"&OFFSET=1&WIDTH=20", u"&OFFSET=1&WIDTH=2",
       "&OFFSET=1&WIDTH=20&OFFSET=1&WIDTH=2"},
      {StorageType::Buffer, u"&OFFSET=1&WIDTH=2", u"&OFFSET=1&WIDTH=2&OFFSET=3&WIDTH=1",
       "&OFFSET=1&WIDTH=2&OFFSET=3&WIDTH=1"},
      {StorageType::NameValue, u"&Speed&Fan", u"&Speed", "&Speed&Fan"},
      {StorageType::NameValue, u"&Speeds", u"&Speed", "&Speeds&Speed"},
      {StorageType::NameValue, u"", u"&Speed", "&Speed"},
  };
  for (const auto& [type, held, request, merged] : cases) {
    BrowserStorage storage;
    storage.type = type;
    storage.configHdr = Must(String::From(Header));
    // An empty case leaves the storage with no request at all, not even a header, so the merge has
    // to supply the header as well.
    if (!held.empty())
      storage.configRequest = Must(String::From(std::u16string{Header} + held));
    ASSERT_OK(MergeStorageRequest(storage, std::u16string{Header} + request));
    EXPECT_TRUE(storage.configRequest.View().starts_with(Header)) << ToUtf8(request);
    EXPECT_EQ(ElementsIn(storage.configRequest), merged) << ToUtf8(request);
  }
}

// Drivers parse the requests that they are asked, so the fields are written as UEFI configuration
// strings are everywhere: hexadecimal in upper case, a block's whole width in four digits at least.
TEST_F(StorageTest, RequestsAreWrittenAsDriversReadThem) {
  // The driver's block grows to the 42 bytes that the store declares, so that a request for its
  // whole width, 002A, can be answered.
  driver.block.resize(0x2A);
  const EFI_STRING_ID name = driver.Id(u"Speed");
  Load(driver,
       FormSet(FormSetGuid)
           .With(VarStore(Block, StoreGuid, "Block", 0x2A), NameValueVarStore(Named, TestGuid(101)),
                 Form(1).With(Numeric({.id = 1, .store = Block, .offset = 0x1B}),
                              Numeric({.id = 2, .store = Block, .offset = 0x0C}),
                              Numeric({.id = 3, .store = Named, .offset = name}))));
  // The requests sent during the load are compared without their headers. Others may be among
  // them, so the check asks for a superset.
  std::vector<std::string> requests;
  for (const std::u16string& request : hii.routing.extracted)
    requests.push_back(ElementsIn(request));
  EXPECT_THAT(requests, testing::IsSupersetOf({"&OFFSET=0&WIDTH=002A", "&Speed"}));
  // Single questions are written without padding and in the order of the form, so 1B comes before
  // C.
  EXPECT_THAT(ToUtf8(BlockOf(*FindFormSetByHandle(driver.hiiHandle)).configRequest),
              testing::EndsWith("&OFFSET=1B&WIDTH=1&OFFSET=C&WIDTH=1"));
}

TEST(ArrayData, StaysInsideTheArray) {
  // Five bytes hold two whole 16-bit elements, 1 and 2. Element 2 would need a sixth byte, so
  // setting it does nothing and reading it gives 0.
  Blob array{1, 0, 2, 0, 3};
  SetArrayData(array, EFI_IFR_TYPE_NUM_SIZE_16, 2, 0xFFFF);
  EXPECT_EQ(GetArrayData(array, EFI_IFR_TYPE_NUM_SIZE_16, 2), 0u);
  // The value is cut to the element's width first: 0x10002 becomes 2, which is element 1.
  EXPECT_EQ(FindArrayData(array, EFI_IFR_TYPE_NUM_SIZE_16, 0x10002), 1u);
  // The lone last byte is a 3 but not a whole element, so it does not match.
  EXPECT_EQ(FindArrayData(array, EFI_IFR_TYPE_NUM_SIZE_16, 3), std::nullopt);
  // Seen as bytes, the 2 stands behind a zero, and the search is expected not to get past that
  // zero.
  EXPECT_EQ(FindArrayData(array, EFI_IFR_TYPE_NUM_SIZE_8, 2), std::nullopt);
}

class ClockTest : public StorageTest {
 protected:
  // The setting goes in through the constructor that StorageTest inherits, so it holds before the
  // test body runs.
  ClockTest() : StorageTest({.rtcChangeStatusCode = true}) {}
};

TEST_F(ClockTest, DatesAndTimesGoStraightToTheClockAndANewDateIsReported) {
  // The reporter must convert to a plain function pointer and so cannot capture, which is why the
  // list is static. It is cleared because it would otherwise keep reports from an earlier run in
  // the same process.
  static std::vector<Blob> reports;
  reports.clear();
  EFI_STATUS_CODE_PROTOCOL reporter{[](uint32_t, uint32_t code, uint32_t, const EFI_GUID*,
                                       const EFI_STATUS_CODE_DATA* data) EFIAPI {
    // Joins the code, the data's type and the payload behind the data header into one blob, so
    // that a single comparison checks the whole report.
    reports.push_back(Join(code, data->Type, BlobAt(data + 1, data->Size)));
    return EFI_SUCCESS;
  }};
  ASSERT_OK(InstallProtocol<EFI_STATUS_CODE_PROTOCOL>(reporter));
  FormSetRecord& formSet =
      LoadForm(Date({.id = 1}, QF_DATE_STORAGE_TIME), Time({.id = 2}, QF_TIME_STORAGE_TIME),
               Time({.id = 3}, QF_TIME_STORAGE_WAKEUP));
  // A date packs the year into the low 16 bits, then the month, then the day: 0x07E8 is 2024, 03
  // is March and 0x0F is the 15th.
  EXPECT_EQ(NumberOf(formSet, 1), 0x0F'03'07E8u);

  // A time has its hour in the lowest byte, so this is 01:02:03. The next edits set 31 December
  // 2025 and a wakeup at 07:30, and no submit follows.
  Edit(formSet, 2, 0x03'02'01);
  Edit(formSet, 1, 0x1F'0C'07E9);
  Edit(formSet, 3, 0x00'1E'07);
  EFI_TIME now;
  ASSERT_OK(RuntimeServices().GetTime(&now, nullptr));
  EXPECT_EQ(std::tuple(now.Year, now.Month, now.Day, now.Hour, now.Minute),
            std::tuple(2025, 12, 31, 1, 2));
  EXPECT_TRUE(bed.runtime.wakeupEnabled);
  EXPECT_EQ(std::tuple(bed.runtime.wakeupTime.Hour, bed.runtime.wakeupTime.Minute),
            std::tuple(7, 30));
  // Three edits give one report, for the date, and it ends with the old date followed by the new
  // one.
  EXPECT_THAT(reports, ElementsAre(Join(0x03061001u, SettingChangeDataGuid, uint8_t{1}, uint64_t{0},
                                        0x0F'03'07E8u, 0x1F'0C'07E9u)));

  // A platform that passes no progress codes on hears of no change either.
  Browser().settings.progressCodesEnabled = false;
  // The clock must still take the new date, 1 January 2026, while the list of reports stays at
  // one.
  Edit(formSet, 1, 0x01'01'07EA);
  ASSERT_OK(RuntimeServices().GetTime(&now, nullptr));
  EXPECT_EQ(now.Year, 2026);
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace qyx::browser
