/*
 * Feeds built IFR to ParseFormSet and checks the records that come out: forms, statements,
 * storages, conditions, style properties and import entries. Parse publishes the bytes under the
 * driver's handle and parses them back by GUID, so the tests take the same path as a real form
 * set. Wrong input has a table of its own, with the status expected for each row. The last tests
 * look at lifetime: a parse that runs out of memory frees what it made, and watches learn that
 * their form set is gone.
 */
#include "formbrowser/model/lookup.h"
#include "platform/runtime/list.h"
#include "tests/formbrowser/model/model_test.h"

namespace qyx::browser {
namespace {

class IfrParserTest : public ModelTest {
 protected:
  // The caller owns the form set that comes back; on failure the result carries the status, which
  // the tests of malformed input compare.
  Result<OwnedFormSet> Parse(const Ifr& formSet) {
    driver.Publish(formSet);
    return ParseFormSet(driver.hiiHandle, FormSetGuid);
  }
};

std::vector<ExpressionType> TypesOf(const ExpressionList& conditions) {
  std::vector<ExpressionType> types;
  for (const ExpressionRecord* condition : conditions)
    types.push_back(condition->type);
  return types;
}

std::vector<std::string> NamesOf(StylePropertyList& properties) {
  std::vector<std::string> names;
  // The properties are chained through a link inside each record, so the loop has to be told which
  // member that is.
  for (const auto& property : ListOf{*properties.Head(), &qyx::StyleProperty::link})
    names.emplace_back(property.name);
  return names;
}

TEST_F(IfrParserTest, ReadsFormSetsAndForms) {
  const Ifr described =
      FormSet(FormSetGuid, 11, 12, {SetupUtilityClassGuid, OtherGuid})
          .With(ifr::DefaultStore(1, 13), Class(0x40), Banner(20, 0, 0),
                SubClass(FrontPageSubClass), Banner(21, 5, 2), Banner(22, 6, 0), Banner(23, 0, 3),
                ifr::Image(3), VarStoreDevice(1),
                Form(1, 14).With(ifr::Image(4), Locked(), Modal(), RefreshId(OtherGuid),
                                 Animation(1)),
                SuppressIf(True()).With(
                    FormMap(2, {{15, OtherGuid}, {16, EFI_HII_STANDARD_FORM_GUID}}).With()),
                FormMap(3, {{17, OtherGuid}}).With());
  // The form and the opcode of length 0 come after the end of the form set. The parser must stop
  // before them: reading on would add a fourth form or fail on the length.
  const auto formSet = Must(Parse(described + Form(9) + Raw({0xFF, 0})));

  // The copy kept in the record ends with the form set too and leaves out the trailing bytes.
  EXPECT_EQ(formSet->ifr.size(), described.size());
  EXPECT_EQ(std::tuple(formSet->title, formSet->help, formSet->imageId, formSet->formSetClass),
            std::tuple(11, 12, 3, 0x40));
  EXPECT_TRUE(formSet->IsSetupUtility());
  EXPECT_EQ(formSet->ClassGuids().back(), OtherGuid);
  EXPECT_EQ(formSet->defaultStores[0].name, 13);
  EXPECT_EQ(formSet->banners[5][2], 21);
  EXPECT_EQ(std::count(&formSet->banners[0][0], std::end(formSet->banners[5]), 0), 17);

  ASSERT_EQ(formSet->forms.size(), 3u);
  const FormRecord& plain = *formSet->forms[0];
  EXPECT_TRUE(plain.isStandard && plain.locked && plain.isModal);
  EXPECT_EQ(std::tuple(plain.title, plain.imageId, plain.refreshGuid),
            std::tuple(14, 4, OtherGuid));
  // A form map may carry several titles. The one for the standard method wins, here 16 although 15
  // comes first; without it the form takes 17 and is not standard.
  EXPECT_EQ(std::tuple(formSet->forms[1]->title, formSet->forms[1]->isStandard),
            std::tuple(16, true));
  EXPECT_EQ(std::tuple(formSet->forms[2]->title, formSet->forms[2]->isStandard),
            std::tuple(17, false));
  EXPECT_EQ(formSet->forms[1]->suppressExpressions.size(), 1u);
  EXPECT_THAT(formSet->forms[2]->suppressExpressions, IsEmpty());
}

TEST_F(IfrParserTest, GivesEachKindOfQuestionItsTypeWidthAndElement) {
  // The rows share id 1 and store 1, which is possible because each is parsed in a form set of its
  // own.
  auto at = [](uint16_t offset, uint8_t flags = 0) {
    return Question{.id = 1, .store = 1, .offset = offset, .flags = flags};
  };
  // Offsets and widths in an element are hexadecimal: 26 is 1A and 22 is 16. An empty element
  // means that nothing is requested for the question, as for a password with a callback or a date
  // kept in the clock. The last reference would end at 11 + 22 = 33, past the 32 bytes of the
  // store.
  const struct {
    Ifr opcode;
    uint8_t type;
    uint16_t width;
    const char* element;
  } cases[] = {
      {OneOf(at(0)), EFI_IFR_TYPE_NUM_SIZE_8, 1, "&OFFSET=0&WIDTH=1"},
      {Numeric(at(1), {.size = EFI_IFR_NUMERIC_SIZE_2}), EFI_IFR_TYPE_NUM_SIZE_16, 2,
       "&OFFSET=1&WIDTH=2"},
      {Numeric(at(2), {.size = EFI_IFR_NUMERIC_SIZE_4}), EFI_IFR_TYPE_NUM_SIZE_32, 4,
       "&OFFSET=2&WIDTH=4"},
      {Numeric(at(3), {.size = EFI_IFR_NUMERIC_SIZE_8}), EFI_IFR_TYPE_NUM_SIZE_64, 8,
       "&OFFSET=3&WIDTH=8"},
      {CheckBox(at(26)), EFI_IFR_TYPE_BOOLEAN, 1, "&OFFSET=1A&WIDTH=1"},
      {StringField(at(0), 1, 5), EFI_IFR_TYPE_STRING, 10, "&OFFSET=0&WIDTH=A"},
      {Password(at(0), 1, 4), EFI_IFR_TYPE_STRING, 8, "&OFFSET=0&WIDTH=8"},
      {Password(at(0, EFI_IFR_FLAG_CALLBACK), 1, 4), EFI_IFR_TYPE_STRING, 8, ""},
      {OrderedList(at(0), 3).With(Option(0, {EFI_IFR_TYPE_NUM_SIZE_16, uint16_t{1}})),
       EFI_IFR_TYPE_BUFFER, 6, "&OFFSET=0&WIDTH=6"},
      {Date(at(0)), EFI_IFR_TYPE_DATE, 4, "&OFFSET=0&WIDTH=4"},
      {Time(at(0)), EFI_IFR_TYPE_TIME, 3, "&OFFSET=0&WIDTH=3"},
      {Date(at(0), QF_DATE_STORAGE_TIME), EFI_IFR_TYPE_DATE, 0, ""},
      {ifr::Action(at(0)), EFI_IFR_TYPE_ACTION, 0, ""},
      {Goto(at(0)), EFI_IFR_TYPE_REF, 22, "&OFFSET=0&WIDTH=16"},
      {Goto(at(11)), EFI_IFR_TYPE_REF, 22, ""},
  };
  for (const auto& each : cases) {
    // Names the failing row by its index in the table.
    SCOPED_TRACE(&each - cases);
    const auto formSet = Must(Parse(
        FormSet(FormSetGuid).With(VarStore(1, StoreGuid, "S", 32), Form(1).With(each.opcode))));
    EXPECT_EQ(QuestionOf(*formSet, 1).hiiValue.type, each.type);
    EXPECT_EQ(QuestionOf(*formSet, 1).storageWidth, each.width);
    EXPECT_EQ(ElementsIn(formSet->storages[0].configRequest), each.element);
  }
}

TEST_F(IfrParserTest, ReadsTheFieldsOfStatements) {
  const auto formSet = Must(Parse(FormSetOf(Form(1).With(
      Subtitle(1, 2, EFI_IFR_FLAGS_HORIZONTAL).With(ifr::Text(3, 4, 5)), ResetButton(6, 7, 0x4000),
      Numeric({.id = 1}, {300, 70000, 5, EFI_IFR_NUMERIC_SIZE_4})
          .With(Locked(), Refresh(9), RefreshId(OtherGuid), ifr::Image(8), ifr::QuestionText(10),
                QuestionAttributes(1), WarningIf(True(), 11, 12), NoSubmitIf(True(), 13),
                InconsistentIf(True(), 14), Value(One()), Read(One()), Write(One())),
      ifr::Action({.id = 2}, 15), Goto({.id = 3}, 7), Goto({.id = 4}, 7, 8, OtherGuid, 9)))));

  const auto& statements = formSet->forms[0]->statements;
  EXPECT_EQ(statements[0]->flags, EFI_IFR_FLAGS_HORIZONTAL);
  // The text lies within the scope of the subtitle and so gets it as parent. The reset button
  // follows after that scope has closed and has none.
  EXPECT_EQ(statements[1]->parent, statements[0].get());
  EXPECT_EQ(std::tuple(statements[1]->prompt, statements[1]->help, statements[1]->textTwo),
            std::tuple(3, 4, 5));
  // A reset button has no question id in the IFR, so the parser gives it a made-up one, 3, next to
  // its statement number, 2.
  EXPECT_EQ(std::tuple(statements[2]->statementId, statements[2]->fakeQuestionId,
                       statements[2]->defaultId),
            std::tuple(2u, 3, 0x4000));
  EXPECT_EQ(statements[2]->parent, nullptr);

  const StatementRecord& numeric = QuestionOf(*formSet, 1);
  EXPECT_EQ(std::tuple(numeric.minimum, numeric.maximum, numeric.step),
            std::tuple(300u, 70000u, 5u));
  EXPECT_EQ(std::tuple(numeric.locked, numeric.refreshInterval, numeric.refreshGuid),
            std::tuple(true, 9, OtherGuid));
  EXPECT_EQ(std::tuple(numeric.imageId, numeric.textTwo, numeric.vendorAttributes),
            std::tuple(8, 10, 1u));
  EXPECT_EQ(std::tuple(numeric.warningChecks[0]->error, numeric.warningChecks[0]->timeOut),
            std::tuple(11, 12));
  EXPECT_EQ(std::tuple(numeric.noSubmitChecks[0]->error, numeric.inconsistentChecks[0]->error),
            std::tuple(13, 14));
  EXPECT_TRUE(numeric.valueExpression && numeric.readExpression && numeric.writeExpression);

  EXPECT_EQ(QuestionOf(*formSet, 2).questionConfig, 15);
  // EFI_HII_REF starts with the question and then the form, while Goto takes the form first. Parts
  // that the opcode leaves out must be zero, as in the reference to form 7 alone.
  EXPECT_EQ(BlobOf(QuestionOf(*formSet, 3).hiiValue.value), BlobOf(EFI_HII_REF{0, 7, {}, 0}));
  EXPECT_EQ(BlobOf(QuestionOf(*formSet, 4).hiiValue.value),
            BlobOf(EFI_HII_REF{8, 7, OtherGuid, 9}));
}

TEST_F(IfrParserTest, ConditionsApplyToWhatTheyEnclose) {
  using enum ExpressionType;
  // The builders need their ifr:: prefix here because the enumerators brought in above have the
  // same names.
  const auto formSet = Must(Parse(FormSetOf(Form(1).With(
      ifr::SuppressIf(True()).With(
          ifr::GrayOutIf(One() == One()).With(ifr::DisableIf(False()).With(CheckBox({.id = 1}))),
          OneOf({.id = 2}).With(ifr::SuppressIf(True()).With(Option(1, 1).With(ifr::Image(5))),
                                Option(2, 2))),
      CheckBox({.id = 3})))));

  // Conditions are listed from the outermost scope inwards.
  EXPECT_THAT(TypesOf(QuestionOf(*formSet, 1).conditions),
              ElementsAre(SuppressIf, GrayOutIf, DisableIf));
  // The three opcodes are the two ones and the comparison; the end of the scope is not counted.
  EXPECT_EQ(QuestionOf(*formSet, 1).conditions[1]->opcodes.size(), 3u);
  EXPECT_THAT(TypesOf(QuestionOf(*formSet, 2).conditions), ElementsAre(SuppressIf));
  EXPECT_THAT(QuestionOf(*formSet, 3).conditions, IsEmpty());
  // A condition around an option belongs to that option and not to the question, which keeps just
  // the one that encloses it.
  const auto& options = QuestionOf(*formSet, 2).options;
  EXPECT_EQ(std::tuple(options[0]->suppressExpressions.size(), options[0]->imageId),
            std::tuple(1u, 5));
  EXPECT_THAT(options[1]->suppressExpressions, IsEmpty());
}

TEST_F(IfrParserTest, SkipsDisabledSectionsAndUnknownScopes) {
  // A DisableIf around forms is decided while parsing. When it is true, the section is passed over
  // to its matching end, so the inner DisableIf must not end the skipping early and let form 3 in.
  // An unknown opcode with a scope is skipped in the same way, while 0x72 has no scope and hides
  // nothing, so form 8 stays.
  const auto formSet = Must(Parse(
      FormSetOf(DisableIf(True()).With(Form(1), DisableIf(False()).With(Form(2)), Form(3)) +
                DisableIf(One() == One()).With(Form(4)) + DisableIf(One() == Zero()).With(Form(5)) +
                Op(0x70).With(Op(0x71).With(Form(6)), Form(7)) + Op(0x72) + Form(8))));
  ASSERT_EQ(formSet->forms.size(), 2u);
  EXPECT_TRUE(IdToForm(*formSet, 5) && IdToForm(*formSet, 8));
  // Conditions that were settled during the parse leave no record behind.
  EXPECT_THAT(formSet->expressions, IsEmpty());
}

TEST_F(IfrParserTest, ReadsTheVendorsPropertiesAndImports) {
  auto property = [](const char* name) {
    return ifr::StyleProperty(name, forms::layout::Number(1));
  };
  // A property belongs to the innermost scope that is open: "option" sits inside the option,
  // "question" comes after that scope has closed.
  const auto formSet = Must(Parse(FormSetOf(
      property("set") + Form(6).With(property("form"),
                                     OneOf({.id = 1}).With(Option(1, 1).With(property("option")),
                                                           property("question")),
                                     Import(OtherGuid, 2, 3, 4).With(property("import")),
                                     Import({}, 0, 0, 0, VendorIfrImport::CurrentStatement)))));

  FormRecord& form = *formSet->forms[0];
  EXPECT_THAT(NamesOf(formSet->styleProperties), ElementsAre("set"));
  EXPECT_THAT(NamesOf(form.styleProperties), ElementsAre("form"));
  EXPECT_THAT(NamesOf(form.statements[0]->styleProperties), ElementsAre("question"));
  EXPECT_THAT(NamesOf(form.statements[0]->options[0]->styleProperties), ElementsAre("option"));
  EXPECT_THAT(NamesOf(form.statements[1]->styleProperties), ElementsAre("import"));

  // An import becomes a subtitle statement that holds the place where the imported question is to
  // go.
  EXPECT_EQ(form.statements[1]->opCode->OpCode, EFI_IFR_SUBTITLE_OP);
  const ImportEntry& named = form.statements[1]->placeholder->entry;
  // The target form, 6, is not part of the opcode's arguments; it is the form in which the import
  // stands.
  EXPECT_EQ(std::tuple(named.sourceFormSetGuid, named.sourceFormId, named.sourceQuestionId,
                       named.targetFormId, named.targetQuestionId),
            std::tuple(OtherGuid, 2, 3, 6, 4));
  const ImportEntry& current = form.statements[2]->placeholder->entry;
  // An import for the current statement names no target question and is recorded with 0xFFFF
  // instead.
  EXPECT_EQ(std::tuple(current.flags, current.targetQuestionId), std::tuple(3, 0xFFFF));
}

TEST_F(IfrParserTest, RefusesMalformedIfr) {
  // One byte more than the 22 of EFI_HII_REF, the largest member of the value union.
  const std::array<uint8_t, 23> tooLong{};
  Ifr strayText = ifr::StyleProperty("p", forms::layout::Number(1));
  // Points the text far beyond the end of this short opcode.
  strayText[offsetof(VendorIfrStyleProperty, valueTextOffset)] = 120;
  Expression deepMap = One();
  // Twelve maps nested in one another go deeper than the parser accepts, which bounds its
  // recursion.
  for (int i = 0; i < 12; ++i)
    deepMap = Map(One(), {{One(), deepMap}});

  // Broken structure gives EFI_INVALID_PARAMETER: a length of 0 or past the data, scopes without
  // an end, fields cut short, a form within a form. A maximum of 0x8000 characters would need
  // 0x10000 bytes and overflow a 16-bit width, and the value list announces two values but holds
  // one. An unknown store or name gives EFI_OUT_OF_RESOURCES, and an opcode that needs a statement
  // before it gives EFI_LOAD_ERROR.
  const std::pair<Ifr, EFI_STATUS> cases[] = {
      {Raw({EFI_IFR_TEXT_OP, 0}), EFI_INVALID_PARAMETER},
      {Raw({EFI_IFR_TEXT_OP, 0x7F}), EFI_INVALID_PARAMETER},
      {Raw({0x70, 0x82, 0x70, 0x82, 0x70, 0x82}), EFI_INVALID_PARAMETER},
      {Raw({EFI_IFR_SUBTITLE_OP, 0x87, 0, 0, 0, 0, 0}), EFI_INVALID_PARAMETER},
      {Op(EFI_IFR_CHECKBOX_OP, uint32_t{0}), EFI_INVALID_PARAMETER},
      {Op(EFI_IFR_NUMERIC_OP, EFI_IFR_QUESTION_HEADER{}, EFI_IFR_NUMERIC_SIZE_8, uint64_t{0}),
       EFI_INVALID_PARAMETER},
      {OneOf({}).With(Option(0, {EFI_IFR_TYPE_NUM_SIZE_8, tooLong})), EFI_INVALID_PARAMETER},
      {OneOf({}).With(Default({EFI_IFR_TYPE_NUM_SIZE_8, tooLong})), EFI_INVALID_PARAMETER},
      {Password({}, 0, 0x8000), EFI_INVALID_PARAMETER},
      {SuppressIf(Operand(EFI_IFR_EQ_ID_VAL_LIST_OP, uint16_t{1}, uint16_t{2}, uint16_t{3})),
       EFI_INVALID_PARAMETER},
      {SuppressIf(Get(9, 0, EFI_IFR_TYPE_NUM_SIZE_8)), EFI_INVALID_PARAMETER},
      {SuppressIf(Get(Block, 0, EFI_IFR_TYPE_BUFFER)), EFI_INVALID_PARAMETER},
      {SuppressIf(deepMap), EFI_INVALID_PARAMETER},
      {strayText, EFI_INVALID_PARAMETER},
      {Form(2), EFI_INVALID_PARAMETER},
      {CheckBox({.store = 9}), EFI_OUT_OF_RESOURCES},
      {CheckBox({.store = Named, .offset = 99}), EFI_OUT_OF_RESOURCES},
      {ifr::QuestionText(1), EFI_LOAD_ERROR},
      {Op(EFI_IFR_GUID_OP, VendorIfrGuid, VendorIfrType::LinkInclude, uint8_t{0}, OtherGuid),
       EFI_LOAD_ERROR},
  };
  for (const auto& each : cases)
    EXPECT_STATUS(Parse(FormSetOf(Form(1).With(each.first))), each.second) << &each - cases;
  // Kept out of the table because it is itself a form, and the loop wraps its rows in one.
  EXPECT_STATUS(Parse(FormSetOf(FormMap(1, {}))), EFI_INVALID_PARAMETER);
}

TEST_F(IfrParserTest, AParseThatRunsOutOfMemoryLeavesNothingBehind) {
  // The form set mixes conditions, a map, a style property, an import, strings and lists, so that
  // a failure can hit the allocations for many kinds of record.
  driver.Publish(FormSetOf(SuppressIf(False()).With(Form(1).With(
      ifr::StyleProperty("p", forms::layout::Number(1)), Import(OtherGuid, 1, 1),
      GrayOutIf(Map(EqIdValList(1, {1, 2}), {{True(), False()}}))
          .With(StringField(ByteAt(0), 0, 2)),
      OrderedList(ByteAt(4), 2).With(Option(0, 1), Default(Buffer({1, 2})), NoSubmitIf(True()))))));
  // The first parse makes what is kept for good: the storages and the cache of string ids.
  ASSERT_OK(ParseFormSet(driver.hiiHandle, FormSetGuid));
  // Each round fails one allocation later than the last. The loop ends with the first parse that
  // finishes before its failing allocation is reached.
  size_t nth = 0;
  do {
    // Declared first in the body, so it is destroyed after the result of the parse has been
    // dropped.
    const LeakCheck noLeak;
    bed.memory.FailAllocation(++nth);
    (void)ParseFormSet(driver.hiiHandle, FormSetGuid);
  } while (bed.memory.InjectedFailures() != 0);
  // Guards against a loop that ends early and proves nothing.
  EXPECT_GT(nth, 30u);
}

// A vector moves its watches as it grows, and each must still hear of the end of its form set.
TEST_F(IfrParserTest, EveryWatchOfAFormSetTurnsNullWhenItIsDestroyed) {
  OwnedFormSet formSet = Must(Parse(FormSetOf(Form(1))));
  Vector<FormSetWatch> watches;
  // Nine watches make it likely that the vector has to move its contents, so the early ones no
  // longer sit where they were registered.
  for (int count = 0; count < 9; ++count)
    ASSERT_OK(watches.Append(FormSetWatch{formSet.get()}));
  // A copy has to register itself as well; sharing the entry of watches[0] would leave it pointing
  // at a destroyed form set.
  const FormSetWatch copied{watches[0]};
  ASSERT_TRUE(copied && watches[0] && watches[8]);

  formSet.reset();
  EXPECT_FALSE(copied);
  // The watches are read after the form set is gone, so each must have been cleared by its
  // destruction.
  EXPECT_TRUE(std::ranges::none_of(watches, &FormSetWatch::operator bool));
}

}  // namespace
}  // namespace qyx::browser
