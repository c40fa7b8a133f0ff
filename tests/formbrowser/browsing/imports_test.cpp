// Imported questions, and what the layout package does to a form set: order, conditions, hot keys.
#include "include/browser_pcds.h"
#include "platform/runtime/hii.h"
#include "tests/formbrowser/browsing/user.h"

namespace qyx::test {
namespace {

using namespace ifr;
namespace layout = forms::layout;
using Call = FormDriver::Call;
using layout::Property;

constexpr EFI_GUID Target = TestGuid(1);
constexpr EFI_GUID Source = TestGuid(2);

class ImportTest : public testing::Test, protected User {
 protected:
  ImportTest() {
    driver.block = {0, 0, 0, 0};
    source.block = {0, 1, 'x', 0};
    source.Id(u"Renamed");
    PublishSource(u"Speed");
  }

  void PublishSource(const std::u16string& prompt) {
    source.Publish(
        FormSetOf(source, Source)
            .With(Form(1).With(
                      Subtitle(source.Id(u"Heading")), CheckBox(Byte(1, source.Id(u"Locked"))),
                      GrayOutIf(EqIdVal(1, 1))
                          .With(OneOf(Byte(2, source.Id(prompt), EFI_IFR_FLAG_CALLBACK))
                                    .With(Option(source.Id(u"Slow"), 1),
                                          Option(source.Id(u"Fast"), 2))),
                      StringField(Byte(3, source.Id(u"Letter"), EFI_IFR_FLAG_CALLBACK), 0, 1),
                      Goto({.prompt = source.Id(u"More"), .id = 4}, 2)),
                  Form(2)));
  }

  void Show(const Ifr& forms, const layout::Section& sections = {}) {
    driver.Publish(FormSetOf(driver, Target).With(forms));
    PublishLayout(layout::Vfr().With(layout::FormSet(Target).With(sections)), driver.hiiHandle);
    Enter(driver);
  }

  Ifr Own(EFI_QUESTION_ID id, const std::u16string& prompt) {
    return Numeric(Byte(id, driver.Id(prompt))).With(Default(9));
  }

  FormDriver& source = AddDriver();
};

TEST_F(ImportTest, AnImportedQuestionAnswersToItsOwnDriver) {
  std::u16string letter;
  source.onCall = [&](const Call& call, EFI_IFR_TYPE_VALUE& value) {
    if (call == Call{EFI_BROWSER_ACTION_CHANGED, 3})
      letter = Must(GetHiiString(source.hiiHandle, value.string));
    return EFI_SUCCESS;
  };
  Show(Form(1).With(Import(Source, 1, 0, 0, /*flags=*/0), Import(Source, 1, 2, 50), Own(1, u"Own"),
                    Import(Source, 1, 3), Import(Source, 1, 4)));
  EXPECT_THAT(Prompts(), ElementsAre(u"Heading", u"Speed", u"Own", u"Letter", u"More"));

  Open(50);
  Choose(u"Fast");
  Open(3);
  Type({u"y"});
  EXPECT_THAT(source.calls, testing::Contains(Call{EFI_BROWSER_ACTION_CHANGED, 2}));
  EXPECT_EQ(letter, u"y");
  EXPECT_THAT(driver.calls, Each(testing::Field(&Call::questionId, 0)));
  source.calls.clear();
  Select(50);
  HotKey({.action = HotKeyAction::Callback});
  EXPECT_THAT(source.calls, ElementsAre(Call{HotKeyCallbackAction, 2}));

  Send(DISPLAY_EVENT_SAVE_EXIT);
  EXPECT_THAT(source.block, ElementsAre(0, 2, 'y', 0));
  Open(4);
  EXPECT_EQ(Page().formSetGuid, Source);
  EXPECT_EQ(Page().formId, 2);
}

TEST_F(ImportTest, AnImportedQuestionCallsItsDriverWhereTheTargetHasNone) {
  ASSERT_OK(BootServices().UninstallProtocolInterface(
      driver.driverHandle, &EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid,
      static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL*>(&driver)));
  source.onCall = [](const Call&, EFI_IFR_TYPE_VALUE&) { return EFI_SUCCESS; };
  Show(Form(1).With(Import(Source, 1, 2, 50)));
  Open(50);
  Choose(u"Fast");
  EXPECT_THAT(source.calls, testing::Contains(Call{EFI_BROWSER_ACTION_CHANGED, 2}));
  EXPECT_EQ(Value(50), 2u);
}

TEST_F(ImportTest, OutlivesADisplayOfItsSource) {
  driver.Publish(FormSetOf(driver, Target).With(Form(1).With(Import(Source, 1, 2, 50))));
  Enter({driver.hiiHandle, source.hiiHandle});
  SelectPage(MakePageId(1, 0));
  EXPECT_EQ(Page().formSetGuid, Source);
  SelectPage(MakePageId(0, 0));
  source.calls.clear();
  Open(50);
  Choose(u"Fast");
  EXPECT_THAT(source.calls, testing::Contains(Call{EFI_BROWSER_ACTION_CHANGED, 2}));
  Send(DISPLAY_EVENT_SAVE_EXIT);
  EXPECT_EQ(source.block[1], 2);
}

TEST_F(ImportTest, ASourceIsTheFormSetThatBeginsItsPackage) {
  ASSERT_OK(RemoveHiiPackages(source.hiiHandle));
  FormDriver& holder = AddDriver();
  holder.block = {0, 0};
  holder.Publish(
      FormSetOf(holder, TestGuid(3)).With(Form(1)) +
      FormSetOf(holder, Source).With(Form(1).With(Numeric(Byte(2, holder.Id(u"Copy"))))));
  Show(Form(1).With(Own(1, u"Own"), Import(Source, 1, 2, 50), Goto({.id = 9}, 1, 0, Source)));
  EXPECT_THAT(Prompts(), ElementsAre(u"Own", u""));
  // A goto takes the form set wherever it is.
  Open(9);
  EXPECT_EQ(Page().formSetGuid, Source);
  EXPECT_THAT(Prompts(), ElementsAre(u"Copy"));
}

TEST_F(ImportTest, ATestOfAQuestionThatTheTargetCannotHaveNamesNone) {
  FormDriver& other = AddDriver();
  other.block = {0};
  other.Publish(
      FormSetOf(other, TestGuid(3))
          .With(Form(1).With(SuppressIf(EqIdVal(77, 1))
                                 .With(GrayOutIf(EqIdVal(1, 0) || EqIdVal(77, 1))
                                           .With(Numeric(Byte(1, other.Id(u"Tested"))))))));
  Show(Form(1).With(Import(TestGuid(3), 1, 1, 50)));
  ASSERT_FALSE(outcome);
  EXPECT_THAT(Prompts(), ElementsAre(u"Tested"));
  using Opcode = std::pair<uint8_t, EFI_QUESTION_ID>;
  std::vector<Opcode> opcodes;
  for (const auto& opcode :
       QuestionOf(*browser::Browser().run.currentSelection->formSet, 50).conditions.back()->opcodes)
    opcodes.emplace_back(opcode.operand, opcode.questionId);
  EXPECT_THAT(opcodes, ElementsAre(Opcode{EFI_IFR_EQ_ID_VAL_OP, 50},
                                   Opcode{EFI_IFR_EQ_ID_VAL_OP, 0}, Opcode{EFI_IFR_OR_OP, 0}));
}

// The hidden copy of a question that a condition tests can fail to be made, as any allocation
// can. That costs the condition its operand, not the import: fault by fault, one leaves the import
// on display without the hidden copy, and its test then names no question.
TEST_F(ImportTest, AQuestionThatCannotBeHiddenInTheTargetCostsOnlyTheTestOfIt) {
  driver.Publish(FormSetOf(driver, Target).With(Form(1).With(Import(Source, 1, 2, 50))));
  std::optional<EFI_QUESTION_ID> tested;
  pointer.onPoll = [&] {
    const browser::Selection* selection = browser::Browser().run.currentSelection;
    if (!engine.dialog && selection != nullptr && selection->formSet->guid == Target) {
      const browser::StatementRecord* shown = nullptr;
      bool hidden = false;
      for (const auto& form : selection->formSet->forms) {
        for (const auto& statement : form->statements) {
          shown = statement->questionId == 50 ? statement.get() : shown;
          hidden |= statement->origin.statement != nullptr &&
                    statement->origin.statement->questionId == 1;
        }
      }
      if (shown != nullptr && !hidden && !shown->conditions.empty())
        tested = shown->conditions.back()->opcodes.front().questionId;
    }
    const DisplayEvent event =
        MakeEvent(engine.dialog ? DISPLAY_EVENT_CLOSE_DIALOG : DISPLAY_EVENT_EXIT);
    (void)Service().SendEvent(&Service(), &event);
  };
  for (size_t nth = 1; !tested; ++nth) {
    bed.memory.FailAllocation(nth);
    (void)SendForm({driver.hiiHandle});
    ASSERT_NE(bed.memory.InjectedFailures(), 0u) << "no fault left the import on its own";
  }
  EXPECT_EQ(tested, EFI_QUESTION_ID{0});
}

TEST_F(ImportTest, ItsConditionFollowsAQuestionThatWasNotImported) {
  // The target's own question 1 must not be mistaken for that of the source.
  driver.block[0] = 1;
  Show(Form(1).With(Own(1, u"Own"), Import(Source, 1, 2)));
  EXPECT_THAT(Prompts(), ElementsAre(u"Own", u"Speed"));
  EXPECT_FALSE(Question(2).grayedOut);
  Send(DISPLAY_EVENT_EXIT);

  source.block[0] = 1;
  Enter(driver);
  EXPECT_TRUE(Question(2).grayedOut);
}

TEST_F(ImportTest, ItsConditionFollowsALaterImport) {
  Show(Form(1).With(Import(Source, 1, 2, 0xFFFF), Import(Source, 1, 1, 0xFFFF)));
  Change(2, 1);
  EXPECT_TRUE(Question(1).grayedOut);
}

TEST_F(ImportTest, ImportsThatCannotBeMadeAreSkipped) {
  Show(Form(1).With(Own(2, u"Own"), Import(Source, 1, 2), Import(Source, 1, 3, 2),
                    Import(Source, 1, 77), Import(Source, 77, 3), Import(TestGuid(77), 1, 3),
                    Import(Source, 1, 77, 0, /*flags=*/0),
                    SuppressIf(True()).With(Import(Source, 1, 3)), Import(Target, 1, 2)));
  EXPECT_THAT(Prompts(), ElementsAre(u"Own", u"Own"));
}

TEST_F(ImportTest, FollowsItsSourceWhenThatIsReplacedOrRemoved) {
  Show(Form(1).With(Own(1, u"Own"), Import(Source, 1, 2)));
  Change(1, 5);
  Change(2, 2);
  PublishSource(u"Renamed");
  Settle();
  EXPECT_THAT(Prompts(), ElementsAre(u"Own", u"Renamed"));
  EXPECT_EQ(Value(1), 5u);
  EXPECT_EQ(Value(2), 2u);

  ASSERT_OK(RemoveHiiPackages(source.hiiHandle));
  Settle();
  EXPECT_THAT(Prompts(), ElementsAre(u"Own"));
}

TEST_F(ImportTest, TheLayoutOrdersDisablesAndImports) {
  const auto off = Property("enable", layout::Boolean(false));
  Show(Form(1).With(Text(driver.Id(u"Text")), Own(1, u"Last"), Own(2, u"Off"), Own(3, u"First"),
                    Subtitle(driver.Id(u"Also off")),
                    Goto({.prompt = driver.Id(u"Go"), .id = 9}, 2)) +
           Form(2),
       layout::Form(1).With(
           layout::Question(1).With(Property("display-order", layout::Number(1))),
           layout::Question(3).With(Property("display-order", layout::Number(0x9000))),
           layout::Question(2).With(off), layout::StatementAt(4).With(off),
           layout::Import(Source, 1, 2, 50)) +
           layout::Form(2).With(off));
  EXPECT_THAT(Prompts(), ElementsAre(u"First", u"Text", u"Go", u"Speed", u"Last"));
  Open(9);
  EXPECT_THAT(Dismiss(), ElementsAre(u"Form not found, return!"));
}

TEST_F(ImportTest, TheLayoutsConditionsTestItsImports) {
  constexpr EFI_QUESTION_ID Speed = 0x700;
  using layout::Condition;
  // Its target id is taken, so the import is skipped and its layout id names nothing.
  constexpr EFI_QUESTION_ID Skipped = 0x701;
  Show(Form(1).With(Own(1, u"Gray"), Own(2, u"Gone"), SuppressIf(True()).With(Own(3, u"Freed")),
                    Own(4, u"Unmapped")),
       layout::FormSetImport(Source, 1, 2, 0xFFFF, Speed) +
           layout::FormSetImport(Source, 1, 1, 1, Skipped) +
           layout::Form(1).With(
               layout::Question(1).With(Condition(SuppressIf(True())),
                                        Condition(GrayOutIf(!EqIdVal(Speed, 2))),
                                        Condition(SuppressIf(False()))),
               layout::Question(2).With(Condition(SuppressIf(EqIdVal(Speed, 1)))),
               layout::Question(3).With(Condition(SuppressIf(False()))),
               layout::Question(4).With(Condition(SuppressIf(EqIdVal(1, 0))),
                                        Condition(GrayOutIf(EqIdVal(Skipped, 0))))));
  EXPECT_THAT(Prompts(), ElementsAre(u"Gray", u"Freed", u"Unmapped"));
  EXPECT_TRUE(Question(1).grayedOut);
  EXPECT_FALSE(Question(4).grayedOut);
}

layout::Section Key(const layout::HotKeyFields& fields, std::u16string_view key) {
  return layout::HotKey(fields).With(Property("key-string", layout::Text(key)));
}

TEST_F(ImportTest, HotKeysAreOverriddenLevelByLevel) {
  using enum HotKeyAction;
  const auto word = layout::Text(u"word").As(LayoutPropertyKind::HiiValue);
  Show(Form(1).With(Own(1, u"One"), Own(2, u"Two")),
       Key({.id = 7, .action = Submit, .prompt = driver.Id(u"Save")}, u"s") +
           Key({.id = 3, .action = ShowHelp}, u"h") + Key({.id = 4, .action = Up}, u"") +
           Key({.id = 5, .action = HotKeyAction{17}}, u"x") +
           layout::Form(1).With(
               layout::HotKey({.id = 7, .action = Discard})
                   .With(Property("visibility", layout::Keywords({"hidden"}))),
               layout::Question(2).With(
                   Key({.id = 1, .action = SetQuestionValue}, u"v")
                       .With(Property("action-target-questionid", layout::Number(2)),
                             Property("action-target-questionvalue", word)))));
  const auto keys = [&] {
    std::u16string characters;
    for (const HotKeyEntry* entry = Page().hotKeys; entry->id != 0; ++entry)
      characters += entry->key.Key.UnicodeChar;
    return characters;
  };
  ASSERT_EQ(keys(), u"hs");
  EXPECT_EQ(Page().hotKeys[1].action, Discard);
  EXPECT_EQ(StringView{Page().hotKeys[1].prompt}, u"Save");
  EXPECT_FALSE(Page().hotKeys[1].visible);

  engine.events.clear();
  Select(1);
  Select(2);
  EXPECT_THAT(engine.events, ElementsAre(DISPLAY_EVENT_SELECT_QUESTION, DISPLAY_EVENT_REFRESH_FORM,
                                         DISPLAY_EVENT_SELECT_QUESTION));
  ASSERT_EQ(keys(), u"vhs");
  EXPECT_EQ(Page().hotKeys[0].targetQuestionId, 2);
  EXPECT_EQ(StringView{reinterpret_cast<char16_t*>(Page().hotKeys[0].targetValue.buffer)}, u"word");
}

TEST_F(ImportTest, AFormSetWithoutHotKeysGetsThoseOfItsClassOrOfAll) {
  driver.Publish(FormSetOf(driver, Target, TestGuid(5)).With(Form(1)));
  PublishLayout(layout::Vfr().With(layout::FormSet(TestGuid(5)).With(Key({.id = 1}, u"c")),
                                   layout::FormSet({}).With(Key({.id = 1}, u"z"))));
  Enter({driver.hiiHandle, source.hiiHandle});
  EXPECT_EQ(Page().hotKeys[0].key.Key.UnicodeChar, u'c');
  SelectPage(MakePageId(1, 0));
  EXPECT_EQ(Page().hotKeys[0].key.Key.UnicodeChar, u'z');
}

TEST_F(ImportTest, HotKeysChangeAQuestionAFormOrTheFormSet) {
  using enum HotKeyAction;
  Show(Form(1).With(Own(1, u""), Own(2, u""), GrayOutIf(True()).With(Own(4, u""))) +
       Form(2).With(Own(3, u"")));
  const auto press = [&](HotKeyAction action, EFI_FORM_ID form, EFI_QUESTION_ID question,
                         uint64_t number = 0) {
    HotKey({.action = action,
            .formSetGuid = Target,
            .formId = form,
            .questionId = question,
            .value = browser::MakeUint64(number)});
    return BlobOf(browser::Browser().run.currentFormSet->storages[0].storage->editBuffer);
  };
  EXPECT_THAT(press(SetQuestionValue, 0, 3, 30), ElementsAre(0, 0, 30, 0));
  EXPECT_THAT(press(SetQuestionValue, 1, 1, 256), ElementsAre(0, 0, 30, 0));
  EXPECT_THAT(press(SetQuestionValue, 1, 4, 40), ElementsAre(0, 0, 30, 0));
  EXPECT_THAT(press(LoadDefault, 1, 2), ElementsAre(0, 9, 30, 0));
  EXPECT_THAT(press(LoadDefault, 1, 0), ElementsAre(9, 9, 30, 9));
  press(Submit, 1, 1);
  EXPECT_THAT(driver.block, ElementsAre(9, 0, 0, 0));
  EXPECT_THAT(press(Discard, 1, 2), ElementsAre(9, 0, 30, 9));
  press(Submit, 2, 0);
  EXPECT_THAT(driver.block, ElementsAre(9, 0, 30, 0));
  EXPECT_THAT(press(Discard, 0, 0), ElementsAre(9, 0, 30, 0));

  HotKey({.action = LoadDefault});
  HotKey({.action = Submit});
  EXPECT_THAT(driver.block, ElementsAre(9, 9, 9, 9));
}

TEST_F(ImportTest, AQuestionWhoseSubmitFailsStaysChanged) {
  Show(Form(1).With(Own(1, u""), Own(2, u"")));
  Change(1, 5);
  driver.routeStatus = EFI_ACCESS_DENIED;
  HotKey({.action = HotKeyAction::Submit, .formSetGuid = Target, .formId = 1, .questionId = 1});
  EXPECT_THAT(Dismiss(), ElementsAre(u"Failed to Save"));
  EXPECT_THAT(driver.block, ElementsAre(0, 0, 0, 0));
  HotKey({.action = HotKeyAction::Discard, .formSetGuid = Target, .formId = 1, .questionId = 1});
  EXPECT_EQ(Value(1), 0u);
}

TEST_F(ImportTest, HotKeysGoToFormsAndLeaveThem) {
  Show(Form(1) + Form(2).With(Own(1, u""), Own(2, u"")));
  HotKey({.action = HotKeyAction::GotoForm, .formId = 2, .questionId = 2});
  EXPECT_EQ(Service().currentStatement->questionId, 2);

  const HotKeyEvent leave{.action = HotKeyAction::Callback, .questionId = ExitHotKeyQuestionId};
  HotKey(leave);
  EXPECT_THAT(driver.calls, testing::Contains(Call{HotKeyCallbackAction, ExitHotKeyQuestionId}));
  EXPECT_EQ(Page().formId, 1);

  HotKey({.action = HotKeyAction::GotoForm, .formId = 2});
  bed.pcds.Set(HotKeyExitFlag, true);
  HotKey(leave);
  EXPECT_EQ(outcome, EFI_SUCCESS);
  EXPECT_FALSE(bed.pcds.Get(HotKeyExitFlag));
}

}  // namespace
}  // namespace qyx::test
