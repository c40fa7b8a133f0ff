/*
 * Checks where a question's default comes from, how far a default pass reaches and which bytes it
 * leaves in the edit copy. DefaultOf handles a single question: it reloads the stored values, asks
 * GetQuestionDefault and reads the number back from the question. ExtractDefault runs a whole
 * pass, after which the tests compare bytes of editBuffer. The fake driver steers both through
 * block, alternativeBlocks, extractStatus and onCall, so a test sets these before the call that is
 * to see them.
 */
#include "formbrowser/values/defaults.h"

#include "tests/formbrowser/model/model_test.h"

namespace qyx::browser {
namespace {

constexpr EFI_DEFAULT_ID Standard = EFI_HII_DEFAULT_CLASS_STANDARD;
constexpr EFI_DEFAULT_ID Manufacturing = EFI_HII_DEFAULT_CLASS_MANUFACTURING;
constexpr EFI_DEFAULT_ID Safe = EFI_HII_DEFAULT_CLASS_SAFE;

using DefaultsTest = ModelTest;

// From the stored value, so that one default does not bear on the next.
std::optional<uint64_t> DefaultOf(FormSetRecord& formSet, EFI_QUESTION_ID id,
                                  EFI_DEFAULT_ID defaultId = Standard) {
  EXPECT_OK(LoadFormSetValues(formSet));
  StatementRecord& question = QuestionOf(formSet, id);
  // A failure becomes nullopt, which keeps "no default" apart from a default of 0.
  if (Failed(GetQuestionDefault(formSet, *question.form, question, defaultId)))
    return std::nullopt;
  return NumberOf(formSet, id);
}

// Answers whatever the action is, so a 9 shows that the browser took the callback's word over
// another source.
EFI_STATUS GiveNine(const Call&, EFI_IFR_TYPE_VALUE& value) {
  value.u8 = 9;
  return EFI_SUCCESS;
}

TEST_F(DefaultsTest, TheSourcesComeInOrder) {
  // Each step adds a source that must beat the earlier ones: the first visible option gives 2,
  // since option 1 is flagged but suppressed; a visible flagged option gives 3, a Default opcode
  // 4, the alternative configuration 5 and the callback 9.
  auto question = [](const Ifr& more) {
    return OneOf(ByteAt(0, EFI_IFR_FLAG_CALLBACK))
        .With(SuppressIf(True()).With(Option(0, 1, EFI_IFR_OPTION_DEFAULT)), Option(0, 2), more);
  };
  const Ifr flagged = Option(0, 3, EFI_IFR_OPTION_DEFAULT);
  EXPECT_EQ(DefaultOf(LoadForm(question({})), 1), 2u);
  EXPECT_EQ(DefaultOf(LoadForm(question(flagged)), 1), 3u);
  FormSetRecord& formSet = LoadForm(question(flagged + Default(4)));
  EXPECT_EQ(DefaultOf(formSet, 1), 4u);
  driver.alternativeBlocks = {{Manufacturing, Blob(BlockSize, 6)}, {Standard, Blob(BlockSize, 5)}};
  EXPECT_EQ(DefaultOf(formSet, 1), 5u);
  EXPECT_EQ(DefaultOf(formSet, 1, Manufacturing), 6u);
  driver.onCall = GiveNine;
  EXPECT_EQ(DefaultOf(formSet, 1), 9u);
}

TEST_F(DefaultsTest, DefaultIdsMapToCallbackActions) {
  FormSetRecord& formSet = LoadForm(Numeric(ByteAt(0, EFI_IFR_FLAG_CALLBACK)));
  // Drops whatever loading recorded, so that only the calls for defaults are compared.
  driver.calls.clear();
  // The platform ranges are 0x1000 ids wide and keep the offset: 0x4005 is 5 past 0x4000 and
  // becomes 0x2005, 0x8FFF becomes 0x3FFF and 0xC000 becomes 0x4000. The ids 3, 0x5000, 0x9000 and
  // 0xD000 lie just outside a range and cause no call.
  for (const EFI_DEFAULT_ID id : {0, 1, 2, 3, 0x4005, 0x5000, 0x8FFF, 0x9000, 0xC000, 0xD000})
    DefaultOf(formSet, 1, id);
  EXPECT_THAT(driver.calls, ElementsAre(Call{0x1000, 1}, Call{0x1001, 1}, Call{0x1002, 1},
                                        Call{0x2005, 1}, Call{0x3FFF, 1}, Call{0x4000, 1}));
}

TEST_F(DefaultsTest, EachKindOfQuestionHasItsOwnLastResort) {
  // ByteAt(n) makes question n + 1, so question 2 holds 7, question 3 holds 50 and question 4
  // holds 2.
  driver.block = Join(Blob{0, 7, 50, 2}, Blob(12));
  FormSetRecord& formSet =
      LoadForm(CheckBox(ByteAt(0), EFI_IFR_CHECKBOX_DEFAULT_MFG), Numeric(ByteAt(1), {5, 10}),
               Numeric(ByteAt(2), {5, 10}),
               OneOf(ByteAt(3)).With(Option(0, 1, EFI_IFR_OPTION_DEFAULT_MFG), Option(0, 2)),
               Numeric(ByteAt(4), {.size = EFI_IFR_NUMERIC_SIZE_2})
                   .With(Default(ValueOf(2) * Uint8(100)), Default(1, Safe)));
  EXPECT_EQ(DefaultOf(formSet, 1), 0u);
  EXPECT_EQ(DefaultOf(formSet, 1, Manufacturing), 1u);
  EXPECT_EQ(DefaultOf(formSet, 1, Safe), std::nullopt);
  // Without a default, a value that is already valid stays: 7 lies within 5 to 10, and 2 is a
  // listed option of question 4. The 50 of question 3 is out of range and gives way to the
  // minimum, 5.
  EXPECT_EQ(DefaultOf(formSet, 2), std::nullopt);
  EXPECT_EQ(DefaultOf(formSet, 3), 5u);
  EXPECT_EQ(DefaultOf(formSet, 4), std::nullopt);
  EXPECT_EQ(DefaultOf(formSet, 4, Manufacturing), 1u);
  // The product 7 * 100 is a 64-bit number; the question must take the value and still keep its
  // own 16-bit type.
  EXPECT_EQ(DefaultOf(formSet, 5), 700u);
  EXPECT_EQ(DefaultOf(formSet, 5, Safe), 1u);
  EXPECT_EQ(QuestionOf(formSet, 5).hiiValue.type, EFI_IFR_TYPE_NUM_SIZE_16);
}

// An undefined value would replace a typed one, and be written to the edit copy as such.
TEST_F(DefaultsTest, ADefaultThatComesOutUndefinedIsNone) {
  // 3 is below the minimum of 5, yet the minimum does not step in: a Default opcode that comes out
  // undefined ends the search.
  driver.block[0] = 3;
  FormSetRecord& formSet = LoadForm(Numeric(ByteAt(0), {5, 10}).With(Default(Undefined())),
                                    Numeric(ByteAt(1)).With(Default(One() / Zero())));
  EXPECT_EQ(DefaultOf(formSet, 1), std::nullopt);
  EXPECT_EQ(DefaultOf(formSet, 2), std::nullopt);
  ASSERT_OK(ExtractDefault(&formSet, nullptr, BrowserScope::FormSet, {}));
  EXPECT_EQ(BlobAt(BlockOf(formSet).editBuffer.data(), 2), (Blob{3, 0}));
  for (const EFI_QUESTION_ID id : {1, 2})
    EXPECT_EQ(QuestionOf(formSet, id).hiiValue.type, EFI_IFR_TYPE_NUM_SIZE_8);
  EXPECT_EQ(NumberOf(formSet, 1), 3u);
}

TEST_F(DefaultsTest, ListsAndStringsFillTheirBuffers) {
  // No default below uses 0x55, so a byte that a default failed to fill would show.
  driver.block = Blob(BlockSize, 0x55);
  const EFI_STRING_ID name = driver.Id(u"abc");
  const Ifr options = Option(0, 1) + SuppressIf(True()).With(Option(0, 2)) + Option(0, 3);
  FormSetRecord& formSet = LoadForm(
      OrderedList(ByteAt(0), 3).With(options),
      OrderedList(ByteAt(3), 3).With(options, Default(Buffer({3, 2, 1, 4}))),
      OrderedList(ByteAt(6), 2).With(options, Option(0, Buffer({3}), EFI_IFR_OPTION_DEFAULT)),
      StringField(ByteAt(8), 0, 2).With(Default({EFI_IFR_TYPE_STRING, name})),
      StringField(ByteAt(12, EFI_IFR_FLAG_CALLBACK), 0, 2));
  driver.onCall = [&](const Call&, EFI_IFR_TYPE_VALUE& value) {
    return SetHiiString(driver.hiiHandle, value.string, u"z").Status();
  };

  ASSERT_OK(ExtractDefault(&formSet, nullptr, BrowserScope::FormSet, {}));
  // The first list takes its visible options, 1 and 3, and pads with 0. The second cuts four
  // values to its three bytes, and the third pads the flagged 3. "abc" is cut to two characters
  // with no terminator, while "z" is padded with zeros.
  EXPECT_EQ(BlobOf(BlockOf(formSet).editBuffer),
            (Blob{1, 3, 0, 3, 2, 1, 3, 0, 'a', 0, 'b', 0, 'z', 0, 0, 0}));
  ASSERT_OK(LoadFormSetValues(formSet));
  // The load puts stored text into the string questions; the string that the default names must
  // not be overwritten by it.
  EXPECT_EQ(Must(GetHiiString(driver.hiiHandle, name)), u"abc");
}

TEST_F(DefaultsTest, ScopesReachAFormAFormSetOrEverything) {
  auto byte = [](uint16_t offset) { return Numeric(ByteAt(offset)).With(Default(7)); };
  const Ifr forms =
      Form(1).With(byte(0), DisableIf(True()).With(byte(1)), SuppressIf(True()).With(byte(2))) +
      Form(2).With(byte(3));
  FormSetRecord& first = Load(driver, FormSetOf(forms));
  FormSetRecord& second = Load(AddOwner(), FormSetOf(forms, OtherGuid));
  auto edits = [](FormSetRecord& formSet) { return BlobAt(BlockOf(formSet).editBuffer.data(), 4); };

  ASSERT_OK(ExtractDefault(&first, first.forms[0].get(), BrowserScope::Form, {}));
  // The suppressed question at offset 2 is reset with the rest, the disabled one at offset 1 is
  // not.
  EXPECT_EQ(edits(first), (Blob{7, 0, 7, 0}));
  ASSERT_OK(ExtractDefault(&first, nullptr, BrowserScope::FormSet, {}));
  EXPECT_EQ(edits(first), (Blob{7, 0, 7, 7}));
  EXPECT_EQ(edits(second), (Blob{0, 0, 0, 0}));
  ASSERT_OK(ExtractDefault(nullptr, nullptr, BrowserScope::System, {}));
  EXPECT_EQ(edits(second), (Blob{7, 0, 7, 7}));

  EXPECT_STATUS(ExtractDefault(&first, nullptr, BrowserScope{3}, {}), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(
      ExtractDefault(&first, nullptr, BrowserScope::FormSet, {.kind = DefaultKind::OfStorage}),
      EFI_INVALID_PARAMETER);
}

TEST_F(DefaultsTest, APassAsksForTheAlternativeConfigurationOfAStorageOnce) {
  FormSetRecord& formSet = LoadForm(Numeric(ByteAt(0)).With(Default(1)), Numeric(ByteAt(1)));
  // Question 2 has no Default opcode and still gets 6, from the same answer that gives question 1
  // its 5.
  driver.alternativeBlocks[Standard] = Join(Blob{5, 6}, Blob(14));
  hii.routing.extracted.clear();
  ASSERT_OK(ExtractDefault(&formSet, nullptr, BrowserScope::FormSet, {}));
  EXPECT_EQ(BlobAt(BlockOf(formSet).editBuffer.data(), 2), (Blob{5, 6}));
  EXPECT_EQ(hii.routing.extracted.size(), 1u);
}

TEST_F(DefaultsTest, AStorageThatCannotBeReadStartsFromRetrievedValuesAndDefaults) {
  // Set before LoadForm, since the load is what reads the storage.
  driver.extractStatus = EFI_DEVICE_ERROR;
  driver.onCall = [](const Call& call, EFI_IFR_TYPE_VALUE& value) {
    return call.action == EFI_BROWSER_ACTION_RETRIEVE ? GiveNine(call, value) : EFI_UNSUPPORTED;
  };
  FormSetRecord& formSet = LoadForm(Numeric(ByteAt(0, EFI_IFR_FLAG_CALLBACK)).With(Default(1)),
                                    Numeric(ByteAt(1)).With(Default(2)));
  EXPECT_EQ(BlobAt(BlockOf(formSet).buffer.data(), 2), (Blob{9, 2}));
}

TEST_F(DefaultsTest, TheSetupUtilityLoadsItsMapFormAndItsComputedDefaults) {
  // The form 0xFFFF and the form 1 show which part of the page a pass takes: byte 0 is reset and
  // byte 1 is not.
  FormSetRecord& main =
      Load(driver, SetupPage(FormSetGuid, Form(0xFFFF).With(Numeric(ByteAt(0)).With(
                                              Default(1), Default(2, Manufacturing))) +
                                              Form(1).With(Numeric(ByteAt(1)).With(Default(3)))));
  FormDriver& other = AddOwner();
  Load(other, SetupPage(OtherGuid, Form(1).With(Numeric(ByteAt(2)).With(Default(Uint8(4))),
                                                Numeric(ByteAt(3)).With(Default(Uint8(5))))));

  ASSERT_OK(ExtractDefault(&main, nullptr, BrowserScope::FormSet, {}));
  // Byte 0 gets 2, the manufacturing default, and not 1. Bytes 2 and 3 come from the other page,
  // whose defaults are expressions, and land in the edit copy of main.
  EXPECT_EQ(BlobAt(BlockOf(main).editBuffer.data(), 4), (Blob{2, 0, 4, 5}));
  EXPECT_THAT(driver.calls, IsEmpty());
  EXPECT_THAT(other.calls, ElementsAre(Call{EFI_BROWSER_ACTION_FORM_OPEN, 0},
                                       Call{EFI_BROWSER_ACTION_FORM_CLOSE, 0}));
}

}  // namespace
}  // namespace qyx::browser
