#include "formbrowser/events/event_state.h"
#include "formbrowser/model/selection.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/pages/form_history.h"
#include "platform/runtime/list.h"
#include "platform/runtime/protocol.h"
#include "tests/formbrowser/model/model_test.h"

namespace qyx::browser {
namespace {

namespace sheet = forms::layout;

class ServiceTest : public ModelTest {
 protected:
  // What the browse loop does before it shows the first form.
  FormSetRecord& Show(FormSetRecord& formSet) {
    selection.formSet = Browser().run.currentFormSet = &formSet;
    selection.form = formSet.forms[0].get();
    selection.GoTo({formSet.hiiHandle, formSet.guid, selection.form->formId}, 0);
    Browser().run.currentSelection = &selection;
    EXPECT_OK(RebuildAllPages());
    service.currentPage = &selection.form->page;
    return formSet;
  }

  // Calls a member that hands out one record.
  template <typename Record>
  Result<Owned<Record>> Ask(auto member, auto... arguments) {
    Record* record = nullptr;
    TRY((service.*member)(&service, arguments..., &record));
    return Owned<Record>{record};
  }

  // Calls a member that hands out a count and an array.
  template <typename Item, typename Count = uint32_t>
  Result<Vector<Item>> AskAll(auto member, auto... arguments) {
    Count count = 99;
    Item* items = nullptr;
    TRY((service.*member)(&service, arguments..., &count, &items));
    return Vector<Item>::Adopt(items, count);
  }

  StatementDisplayRecord Shown(uint32_t statementId, uint32_t pageId = 1) {
    return *Must(Ask<StatementDisplayRecord>(&Service::GetStatementById, pageId, statementId));
  }

  EFI_IMAGE_ID AddImage(uint16_t width) {
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels(width);
    const EFI_IMAGE_INPUT image{0, width, 1, pixels.data()};
    EFI_IMAGE_ID id = 0;
    EXPECT_OK(hii.database.NewImage(&hii.database, driver.hiiHandle, &id, &image));
    return id;
  }

  using Service = BrowserServiceProtocol;
  Service& service = *Must(LocateProtocol<Service>());
  Selection selection;
};

std::vector<uint32_t> OrderOf(const PageDisplayRecord& page) {
  return {page.statementIds, page.statementIds + page.statementCount};
}

TEST_F(ServiceTest, PagesAreNamedByHandleAndForm) {
  EXPECT_EQ(service.size, 184u);
  EXPECT_STATUS(AskAll<uint32_t>(&Service::GetPageIds), EFI_NOT_FOUND);
  FormSetRecord& first = Load(
      driver,
      FormSetOf(
          Form(1, driver.Id(u"One")).With(CheckBox({.id = 5}), Subtitle(0), CheckBox({.id = 4})) +
          Form(2, 999)));
  FormDriver& other = AddOwner();
  Load(other, FormSetOf(Form(7).With(Subtitle(other.Id(u"Far"))), OtherGuid));
  ASSERT_OK(AddFormHistory({other.hiiHandle, OtherGuid, 7}, 0));
  ASSERT_OK(AddFormHistory({driver.hiiHandle, FormSetGuid, 1}, 0));
  Show(first);

  EXPECT_THAT(Must(AskAll<uint32_t>(&Service::GetPageIds)), ElementsAre(1, 2, 0x10007));
  const auto page = Must(Ask<PageDisplayRecord>(&Service::GetPageData, 1u));
  EXPECT_EQ(std::tuple(page->signature, page->size, page->formSetGuid),
            std::tuple("QFPG"_signature, 104u, FormSetGuid));
  EXPECT_EQ(StringView{page->title}, u"One");
  EXPECT_EQ(page->previous->pageId, 0x10007u);
  EXPECT_THAT(OrderOf(*page), ElementsAre(0, 1, 2));
  EXPECT_THAT(Must(AskAll<uint16_t>(&Service::GetQuestionIds, 1u)), ElementsAre(5, 4));
  EXPECT_EQ(Must(Ask<StatementDisplayRecord>(&Service::GetStatementByQuestionId, 1u, uint16_t{4}))
                ->statementId,
            2u);

  // Other pages get their statements when they are asked for.
  EXPECT_EQ(StringView{Must(Ask<PageDisplayRecord>(&Service::GetPageData, 2u))->title}, u"!");
  EXPECT_THAT(OrderOf(*Must(Ask<PageDisplayRecord>(&Service::GetPageData, 0x10007u))),
              ElementsAre(0));
  EXPECT_EQ(StringView{Shown(0, 0x10007).prompt}, u"Far");

  EXPECT_STATUS(Ask<PageDisplayRecord>(&Service::GetPageData, 3u), EFI_NOT_FOUND);
  EXPECT_STATUS(Ask<StatementDisplayRecord>(&Service::GetStatementById, 1u, 3u), EFI_NOT_FOUND);
  EXPECT_STATUS(Ask<StatementDisplayRecord>(&Service::GetStatementByQuestionId, 1u, uint16_t{6}),
                EFI_NOT_FOUND);
}

TEST_F(ServiceTest, ConditionsAndFlagsDecideWhatIsShownAndSelectable) {
  Show(LoadForm(CheckBox({.id = 1}), GrayOutIf(True()).With(CheckBox({.id = 2})),
                CheckBox({.id = 3}).With(Locked()),
                CheckBox({.id = 4, .flags = EFI_IFR_FLAG_READ_ONLY}), Subtitle(0), ifr::Text(0),
                ResetButton(0), SuppressIf(True()).With(CheckBox({.id = 5})),
                DisableIf(True()).With(CheckBox({.id = 6})), Import(OtherGuid, 1, 1)));
  EXPECT_THAT(OrderOf(*service.currentPage), ElementsAre(0, 1, 2, 3, 4, 5, 6));
  std::vector<std::string> states;
  for (uint32_t id = 0; id < 8; ++id) {
    const StatementDisplayRecord record = Shown(id);
    states.push_back(std::string{record.selectable ? "s" : ""} + (record.grayedOut ? "g" : "") +
                     (record.locked ? "l" : "") + (record.readOnly ? "r" : ""));
  }
  EXPECT_THAT(states, ElementsAre("s", "g", "l", "r", "g", "", "s", "s"));
}

TEST_F(ServiceTest, TheLayoutOrdersStatements) {
  auto order = [](uint32_t key) { return sheet::Property("display-order", sheet::Number(key)); };
  const forms::Fragment package = sheet::Package(
      sheet::Vfr().With(sheet::FormSet(FormSetGuid)
                            .With(sheet::Form(1).With(sheet::StatementAt(0).With(order(1)),
                                                      sheet::Question(8).With(order(0x9000)),
                                                      sheet::StatementAt(3).With(order(0x9000))))));
  LayoutPackageProtocol provider{.package =
                                     reinterpret_cast<const LayoutPackageHeader*>(package.data())};
  ASSERT_OK(InstallProtocol<LayoutPackageProtocol>(provider));
  Show(LoadForm(Subtitle(0), CheckBox({.id = 7}), CheckBox({.id = 8}), Subtitle(0)));
  EXPECT_THAT(OrderOf(*service.currentPage), ElementsAre(2, 3, 1, 0));
}

TEST_F(ServiceTest, RecordsCarryTextsOptionsAndValuesButNoPassword) {
  driver.block = Join(Blob{3, 0, 0, 0}, std::u16string{u"pw"}, Blob(8));
  FormSetRecord& formSet =
      LoadForm(OneOf({.prompt = driver.Id(u"Mode"), .id = 1, .store = Block})
                   .With(ifr::Image(1), Option(driver.Id(u"A"), 1, EFI_IFR_OPTION_DEFAULT_MFG),
                         SuppressIf(True()).With(Option(0, 2)),
                         Option(0, 3, EFI_IFR_OPTION_DEFAULT).With(ifr::Image(2))),
               OrderedList(ByteAt(1), 2).With(Option(0, 8), Option(0, 9)),
               Password(ByteAt(4), 0, 2), Password(ByteAt(8), 0, 2));
  AddImage(5);
  Show(formSet);

  const StatementDisplayRecord mode = Shown(0);
  EXPECT_EQ(std::tuple(mode.signature, mode.size, mode.pageId, mode.operand),
            std::tuple("QFST"_signature, 256u, 1u, EFI_IFR_ONE_OF_OP));
  EXPECT_EQ(std::tuple(StringView{mode.prompt}, StringView{mode.help}), std::tuple(u"Mode", u""));
  EXPECT_EQ(mode.textTwo, nullptr);
  EXPECT_EQ(mode.hiiValue.value.u8, 3);
  EXPECT_EQ(mode.image->Width, 5);
  ASSERT_EQ(mode.optionCount, 2u);
  EXPECT_EQ(std::tuple(mode.options[0].size, StringView{mode.options[0].text},
                       mode.options[0].isManufacturingDefault),
            std::tuple(80u, u"A", 1));
  EXPECT_EQ(std::tuple(mode.options[1].hiiValue.value.u8, mode.options[1].isDefault),
            std::tuple(3, 1));
  EXPECT_EQ(mode.options[1].image, nullptr);

  auto bufferOf = [&](uint32_t id) {
    return BlobAt(Shown(id).hiiValue.buffer, Shown(id).hiiValue.bufferLen);
  };
  EXPECT_EQ(bufferOf(1), (Blob{8, 9}));
  EXPECT_EQ(bufferOf(2), (Blob{' ', 0, 0, 0, 0, 0}));
  EXPECT_EQ(bufferOf(3), Blob(6));

  const size_t held = bed.memory.LiveAllocations();
  ASSERT_OK(RebuildAllPages());
  EXPECT_EQ(bed.memory.LiveAllocations(), held);
}

TEST_F(ServiceTest, AModalFormBorrowsFromWhatIsOnDisplay) {
  const Ifr borrowers =
      ifr::Text(0xFE00, 0xFE01, 0xFE02).With(ifr::Image(0xFE00)) + ifr::Text(0xFE03);
  FormSetRecord& formSet =
      Load(driver, FormSet(FormSetGuid, driver.Id(u"Menu"))
                       .With(Form(1, driver.Id(u"Page"))
                                 .With(CheckBox({driver.Id(u"Prompt"), driver.Id(u"Help"), 1})
                                           .With(ifr::Image(1))),
                             Form(2).With(Modal(), borrowers), Form(3).With(borrowers)));
  AddImage(5);
  Show(formSet);
  service.currentStatement = &QuestionOf(formSet, 1).display;
  ASSERT_OK(Browser().run.pages.Append({}));
  ASSERT_OK(Ask<PageDisplayRecord>(&Service::GetPageData, 2u));
  ASSERT_OK(Ask<PageDisplayRecord>(&Service::GetPageData, 3u));

  const StatementDisplayRecord text = Shown(1, 2);
  EXPECT_EQ(std::tuple(StringView{text.prompt}, StringView{text.help}, StringView{text.textTwo}),
            std::tuple(u"Prompt", u"Help", u"Page"));
  EXPECT_EQ(text.image->Width, 5);
  EXPECT_NE(text.image->Bitmap, service.currentStatement->image->Bitmap);
  EXPECT_EQ(StringView{Shown(2, 2).prompt}, u"Menu");
  EXPECT_EQ(StringView{Shown(3, 3).prompt}, u"!");
}

TEST_F(ServiceTest, TheMenuOfTheSetupUtilityHasTheProductsName) {
  SetupMenuInfo* menu = nullptr;
  Show(Load(driver, SetupPage(FormSetGuid, Form(1))));
  EXPECT_STATUS(service.GetSetupMenuInfo(&service, &menu), EFI_NOT_FOUND);
  ASSERT_OK(Browser().run.pages.Append({.pageId = 1}));

  const LeakCheck noLeak;
  ASSERT_OK(service.GetSetupMenuInfo(&service, &menu));
  EXPECT_EQ(std::tuple(menu->signature, menu->formSetGuid, menu->pageCount, menu->pages[0].pageId),
            std::tuple("FBSM"_signature, FormSetGuid, 1u, 1u));
  EXPECT_EQ(std::tuple(StringView{menu->title}, StringView{menu->subtitle}),
            std::tuple(u"Orlend Setup Utility", u"Rev. 5.0"));
  FreeSetupMenuInfo(menu);
}

TEST_F(ServiceTest, AskingForDefaultsChangesNoQuestion) {
  driver.block = Join(Blob{5, 2, 1, 0, 50}, Blob(11));
  FormSetRecord& formSet = Show(
      LoadForm(Numeric(ByteAt(0)).With(Default(6, 1)),
               OrderedList(ByteAt(1), 2).With(Option(0, 1), Option(0, 2), Default(Buffer({2}), 2)),
               Numeric(ByteAt(3)), Numeric(ByteAt(4), {5, 10})));
  auto defaultsOf = [&](uint16_t id) {
    return AskAll<QuestionDefaultRecord>(&Service::GetQuestionDefaults, 1u, id);
  };

  const auto number = Must(defaultsOf(1));
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(std::tuple(number[0].signature, number[0].size, number[0].questionId,
                       number[0].hiiValue.value.u8),
            std::tuple("QFQD"_signature, 56u, 1, 6));
  const auto list = Must(defaultsOf(2));
  EXPECT_EQ(BlobAt(list[0].hiiValue.buffer, 2), (Blob{1, 2}));
  EXPECT_EQ(BlobAt(list[2].hiiValue.buffer, 2), (Blob{2, 0}));
  EXPECT_EQ(NumberOf(formSet, 1), 5u);
  EXPECT_EQ(BlobOf(QuestionOf(formSet, 2).bufferValue), (Blob{2, 1}));
  // Each default id starts from the question's own value, so a value out of range gives one
  // record per id, and not one for the first id and none for the value that it leaves behind.
  const auto minimum = Must(defaultsOf(5));
  ASSERT_EQ(minimum.size(), 3u);
  for (const QuestionDefaultRecord& record : minimum)
    EXPECT_EQ(record.hiiValue.value.u8, 5);
  EXPECT_EQ(NumberOf(formSet, 5), 50u);

  EXPECT_THAT(Must(defaultsOf(0)), IsEmpty());
  EXPECT_STATUS(defaultsOf(4), EFI_NOT_FOUND);
  EXPECT_STATUS(defaultsOf(9), EFI_NOT_FOUND);
}

TEST_F(ServiceTest, StoragesAndChangedQuestions) {
  FormSetRecord& formSet = Show(Load(
      driver,
      FormSetOf(Form(1).With(Numeric(ByteAt(0)), Numeric(ByteAt(1)).With(QuestionAttributes(1))) +
                Form(2).With(GrayOutIf(True()).With(Numeric(ByteAt(2)))))));
  EXPECT_THAT(Must(AskAll<StatementDisplayRecord>(&Service::GetChangedQuestions)), IsEmpty());
  Edit(formSet, 2, 8);
  Edit(formSet, 3, 9);
  const auto changed = Must(AskAll<StatementDisplayRecord>(&Service::GetChangedQuestions));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(std::tuple(changed[0].pageId, changed[0].grayedOut, changed[0].hiiValue.value.u8),
            std::tuple(2u, 1, 9));

  EXPECT_THAT((Must(AskAll<uint16_t, size_t>(&Service::GetVarStoreIds, 1u))),
              ElementsAre(1, 2, 3, 4));
  const auto info = Must(Ask<VarStoreInfoRecord>(&Service::GetVarStoreInfo, 1u, Block));
  EXPECT_EQ(std::tuple(info->signature, info->size, info->guid, info->storageSize),
            std::tuple("BSTG"_signature, 112u, StoreGuid, BlockSize));
  EXPECT_EQ(std::tuple(StringView{info->name}, info->buffer[2], info->editBuffer[2]),
            std::tuple(u"Block", 0, 9));
  EXPECT_TRUE(StringView{info->configRequest}.starts_with(info->configHdr));
  EXPECT_STATUS(Ask<VarStoreInfoRecord>(&Service::GetVarStoreInfo, 1u, uint16_t{9}), EFI_NOT_FOUND);
}

TEST_F(ServiceTest, StylePropertiesAreFoundAsDeepAsTheRequestReaches) {
  const Ifr property = ifr::StyleProperty("color", sheet::Color(0xFF123456));
  Show(LoadForm(OneOf({.id = 1}).With(Option(0, 1), Option(0, 2).With(property))));
  QuestionDataRequest request{.formSetGuid = FormSetGuid, .formId = 1, .optionValue = 2};
  ASSERT_OK(service.LookupQuestionData(&service, &request));
  EXPECT_EQ(request.hiiHandle, driver.hiiHandle);
  EXPECT_TRUE(IsListEmpty(*request.statementProperties));
  const auto& found = *ListOf{*request.optionProperties, &qyx::StyleProperty::link}.begin();
  EXPECT_EQ(std::tuple(AsciiView{found.name}, +found.value.data.u32),
            std::tuple("color", 0xFF123456));

  request.statementId = QuestionDataRequest::NoStatement;
  ASSERT_OK(service.LookupQuestionData(&service, &request));
  EXPECT_TRUE(request.formProperties && !request.statementProperties && !request.optionProperties);
  request.formSetGuid = OtherGuid;
  EXPECT_STATUS(service.LookupQuestionData(&service, &request), EFI_NOT_FOUND);
}

TEST_F(ServiceTest, AFormOfAnotherFormSetIsLoadedAndOpenedButNeverInPlaceOfTheOneOnDisplay) {
  const Ifr forms = Form(1).With(Numeric(ByteAt(0, EFI_IFR_FLAG_CALLBACK))) + Form(2);
  FormSetRecord& shown = Show(Load(driver, FormSetOf(forms) + FormSetOf(forms, TestGuid(3))));
  FormDriver& other = AddOwner();
  other.Publish(FormSetOf(forms, OtherGuid));
  auto ask = [&](const EFI_GUID& guid, uint16_t formId) {
    return Ask<PageDisplayRecord>(&Service::GetPageDataByFormSet, &guid, formId);
  };

  EXPECT_EQ(Must(ask(OtherGuid, 1))->pageId, 0x10001u);
  EXPECT_THAT(other.calls, ElementsAre(Call{EFI_BROWSER_ACTION_FORM_OPEN, 1},
                                       Call{EFI_BROWSER_ACTION_RETRIEVE, 1}));
  EXPECT_THAT(Must(AskAll<uint32_t>(&Service::GetPageIds)), ElementsAre(1, 2, 0x10001, 0x10002));
  EXPECT_EQ(Must(ask(FormSetGuid, 2))->pageId, 2u);
  EXPECT_STATUS(ask(FormSetGuid, 0), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(ask(OtherGuid, 9), EFI_NOT_FOUND);
  EXPECT_STATUS(ask(TestGuid(9), 1), EFI_NOT_FOUND);

  EXPECT_EQ(Must(ask(TestGuid(3), 1))->formSetGuid, TestGuid(3));
  EXPECT_EQ(service.currentPage, &shown.forms[0]->page);
  EXPECT_EQ(Shown(0).formSetGuid, FormSetGuid);
}

TEST_F(ServiceTest, EventsAreQueuedAndReservedMembersSucceed) {
  const DisplayEvent help = MakeEvent(DISPLAY_EVENT_SHOW_HELP);
  EXPECT_OK(service.SendEvent(&service, &help));
  EXPECT_EQ(BrowserEvents().queue.DequeueDisplayEvent().value().Header().type,
            DISPLAY_EVENT_SHOW_HELP);
  EXPECT_STATUS(service.RegisterTimer(&service, nullptr, 1), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(AskAll<uint32_t>(&Service::GetEngineIds), EFI_NOT_FOUND);
  EXPECT_STATUS(AskAll<BrowserConsoleDevice>(&Service::GetConsoleDevices, -1), EFI_NOT_FOUND);
  for (const auto member :
       {service.reserved1[0], service.reserved1[1], service.reserved1[2], service.reserved2})
    EXPECT_OK(member(&service));
}

TEST(ModelWithoutMemory, NeitherCrashesNorLeaks) {
  for (size_t nth = 1, failures = 1; failures != 0; ++nth) {
    FormBed forms;
    FormDriver& driver = forms.driver;
    driver.block.resize(BlockSize);
    driver.alternativeBlocks[0] = Blob(BlockSize, 1);
    const EFI_STRING_ID name = driver.Id(u"Name");
    driver.Publish(
        FormSetOf(Form(1).With(OneOf(ByteAt(0)).With(Option(name, 1)), Password(ByteAt(2), 0, 2),
                               StringField({.id = 9, .store = Named, .offset = name}, 0, 4)
                                   .With(Default(ifr::ToUpper(StringRef(name)))))));

    const size_t start = forms.bed.memory.AllocationCount();
    forms.bed.memory.FailAllocation(nth);
    if (const auto formSet = LoadFormSet(driver.hiiHandle, {})) {
      (void)RebuildFormRecords(*(*formSet)->forms[0]);
      Browser().scope = BrowserScope::System;
      (void)Browser().extension2.ExecuteAction(BrowserAction::Default | BrowserAction::Submit, 0);
    }
    failures = forms.bed.memory.InjectedFailures();
    if (failures == 0)
      EXPECT_EQ(driver.named[u"Name"], u"004e0041004d0045");
    DestroyAllFormSets();
    forms.bed.Unload();
    ASSERT_EQ(forms.bed.memory.LiveAllocations(start), 0u) << "allocation " << nth;
  }
}

}  // namespace
}  // namespace qyx::browser
