// Drives a browse with whatever events an engine might send, while the forms' drivers answer as
// they please, and replace or remove their packages.
#include "board/forms/builder/layout.h"
#include "include/browser_dialog.h"
#include "include/browser_waypoints.h"
#include "include/form_set_classes.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/hii.h"
#include "tests/formbrowser/support/browse_bed.h"

namespace qyx::test {
namespace {

using namespace forms::ifr;

constexpr EFI_GUID FormSets[] = {
    {}, "1d09183d-66a4-489d-9fca-ca8e6feff971"_guid, TestGuid(2), TestGuid(3)};
constexpr EFI_GUID RefreshGroup = TestGuid(9);
constexpr EFI_QUESTION_ID LayoutImportId = 20;

constexpr DisplayEventType PlainEvents[] = {
    DISPLAY_EVENT_CLOSE_DIALOG, DISPLAY_EVENT_LOAD_DEFAULT, DISPLAY_EVENT_SAVE_EXIT,
    DISPLAY_EVENT_DISCARD_EXIT, DISPLAY_EVENT_SAVE,         DISPLAY_EVENT_SHOW_HELP,
    DISPLAY_EVENT_RELAY_1003,   DISPLAY_EVENT_HOT_KEY,      DisplayEventType{0x7777}};

Ifr EveryKindOfQuestion() {
  const auto at = [](EFI_QUESTION_ID id, uint16_t offset) {
    return Question{.id = id,
                    .store = 1,
                    .offset = offset,
                    .flags = static_cast<uint8_t>(id % 2 != 0 ? EFI_IFR_FLAG_CALLBACK : 0)};
  };
  return VarStore(1, TestGuid(1), "Data", 32) +
         Form(1).With(
             OneOf(at(1, 0)).With(Option(0, 0), SuppressIf(EqIdVal(2, 1)).With(Option(0, 1))),
             CheckBox(at(2, 1)).With(RefreshId(RefreshGroup)),
             Numeric(at(3, 2), {.maximum = 9}).With(InconsistentIf(This() == Uint8(3))),
             OrderedList(at(4, 3), 2).With(Option(0, 1), Option(0, 2)), StringField(at(5, 5), 1, 2),
             Password(at(6, 9), 1, 2), Password(at(7, 13), 1, 2), Goto({.id = 8}, 2),
             Goto(at(9, 0), 1, 0, FormSets[2]), Action({.id = 10}), ResetButton(0)) +
         SuppressIf(EqIdVal(3, 4))
             .With(Form(2).With(Time({.id = 11}, QF_TIME_STORAGE_TIME), Date(at(12, 20))));
}

// Its texts and pictures are what the browser shows at the moment, as each special id asks.
Ifr ModalForm() {
  using forms::ifr::Image;
  enum : uint16_t { Prompt = 0xFE00, Help, PageTitle, MenuTitle };
  return Form(4).With(Modal(), Text(Prompt, Help, PageTitle).With(Image(Prompt)),
                      Subtitle(MenuTitle).With(Image(MenuTitle)),
                      Text(PageTitle, MenuTitle).With(Image(PageTitle)),
                      Text(Help).With(Image(Help)));
}

// The forms are the same for every input, and building them cost a tenth of an empty one: they
// are built once, before the first input, under a bed of their own, and kept outside the pool,
// which goes with it.
struct Packages {
  Blob target[2];  // of another class, and of the setup utility's
  Blob source;
  Blob layout;
};

Blob PackageOf(const Ifr& formSets) {
  const forms::Fragment package = forms::ifr::Package(formSets);
  const ByteSpan bytes = *package.View();
  return {bytes.begin(), bytes.end()};
}

// Hot keys at every level, with the keys that the key action types; a form and a question turned
// off; conditions; an import of the source's question; and the single password dialog.
Blob LayoutPackage() {
  namespace layout = forms::layout;
  using enum HotKeyAction;
  const auto key = [](const layout::HotKeyFields& fields, std::u16string_view text) {
    return layout::HotKey(fields).With(layout::Property("key-string", layout::Text(text)));
  };
  const auto off = layout::Property("enable", layout::Boolean(false));
  const layout::Section formSet =
      layout::FormSet(FormSets[1])
          .With(
              key({.id = 1, .action = ShowHelp}, u"h"), key({.id = 2, .action = Submit}, u"s"),
              key({.id = 3, .action = Discard}, u"d")
                  .With(layout::Property("visibility", layout::Keywords({"hidden"})),
                        layout::Property("prompt-string-token", layout::StringId(1))),
              layout::Style(0x0B).With(layout::Property("single-dialog", layout::Boolean(true))),
              layout::FormSetImport(FormSets[2], 1, 3, 0xFFFF, LayoutImportId + 1),
              layout::Form(1).With(
                  key({.id = 4, .action = SetQuestionValue, .targetQuestion = 3}, u"v")
                      .With(layout::Property("action-target-questionvalue", layout::Number(5))),
                  key({.id = 7}, u"g")
                      .With(layout::Property("key-action", layout::Number(15)),
                            layout::Property("action-target-formsetguid",
                                             layout::Guid("1d09183d-66a4-489d-9fca-ca8e6feff971")),
                            layout::Property("action-target-formid", layout::Number(2)),
                            layout::Property("action-target-questionid", layout::Number(11)),
                            layout::Property("action-defaultid", layout::Number(0)),
                            layout::Property("group-id", layout::Number(1)),
                            layout::Property("help-string-token", layout::StringId(2)),
                            layout::Property("prompt-image-token", layout::ImageId(1)),
                            layout::Property("enable", layout::Boolean(true))),
                  key({.id = 5, .action = LoadDefault}, u"l"),
                  layout::Question(1).With(
                      layout::Property("display-order", layout::Number(0x9000)),
                      layout::Condition(GrayOutIf(EqIdVal(2, 1)))),
                  layout::Question(3).With(layout::Condition(SuppressIf(EqIdVal(1, 1)))),
                  layout::Question(5).With(off), layout::StatementAt(9).With(off),
                  layout::Import(FormSets[2], 1, 2, LayoutImportId)),
              layout::Form(2).With(off));
  const layout::Section everyone = layout::FormSet({}).With(key({.id = 1, .action = Up}, u"u"));
  const layout::Section setup =
      layout::FormSet(SetupUtilityClassGuid).With(key({.id = 6, .action = Callback}, u"c"));
  const forms::Fragment package = layout::Package(layout::Vfr().With(formSet, setup, everyone));
  const ByteSpan bytes = *package.View();
  return {bytes.begin(), bytes.end()};
}

EFI_STATUS EFIAPI KeyOfString(KeyStringProtocol*, const char16_t* text, EFI_KEY_DATA* key) {
  *key = {};
  key->Key.UnicodeChar = text[0];
  return EFI_SUCCESS;
}

const Packages& ThePackages() {
  static const Packages packages = [] {
    // Both form sets have these.
    const Ifr questions = EveryKindOfQuestion();
    const auto target = [&](const EFI_GUID& classGuid) {
      return PackageOf(
          FormSet(FormSets[1], 0, 0, {classGuid})
              .With(questions,
                    Form(3).With(Import(FormSets[2], 1, 1, 13), Import(FormSets[2], 1, 5, 14),
                                 Import(FormSets[2], 1, 7, 15)),
                    ModalForm()));
    };
    return Packages{{target(TestGuid(7)), target(SetupUtilityClassGuid)},
                    PackageOf(FormSet(FormSets[2]).With(questions)),
                    LayoutPackage()};
  }();
  return packages;
}

// The first byte's bit 5 takes the dialog titles away, and bit 6 lets the status pop-up's
// waypoint have its say.
browser::BrowserSettings SettingsOf(ByteSpan input) {
  const uint8_t options = input.empty() ? 0 : input[0];
  return {.dialogTitles = (options & 0x20) == 0,
          .waypoints = {.statusPopup = (options & 0x40) != 0}};
}

class Session : BrowseBed {
 public:
  explicit Session(ByteSpan input) : BrowseBed(SettingsOf(input)), input_(input) {
    for (FormDriver* owner : {&driver, &source_}) {
      owner->block = {0, 0, 0, 1, 2};
      owner->block.resize(32);
      owner->onCall = [this](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
        return Answer(call);
      };
    }
    pointer.onPoll = [this] { Step(); };
    if (browser::Browser().settings.waypoints.statusPopup) {
      VERIFY(Succeeded(popup_.Register(StatusPopupWaypoint, WaypointPriority::Low,
                                       [this](WaypointData& data) { AnswerPopup(data); })));
    }
  }

  // The first byte: bit 0 picks the target's class, bit 1 adds the source to the handles, bits 2
  // to 4 pick the scope, bits 5 and 6 the settings, and bit 7 publishes the layout.
  void Run() {
    const uint8_t options = Next();
    driver.Publish(ThePackages().target[options & 1]);
    PublishSource();
    if ((options & 0x80) != 0)
      PublishLayout();
    (void)browser::Browser().extension2.SetScope(BrowserScope{((options >> 2) & 7) % 3u});
    std::vector handles{driver.hiiHandle};
    if ((options & 2) != 0)
      handles.push_back(source_.hiiHandle);

    (void)SendForm(handles, &FormSets[1]);
    VERIFY(platformConsoles.devices.size() == 2 && browser::Browser().run.activeFormSets.empty());
  }

 private:
  uint8_t Next() { return input_.Read<uint8_t>().ValueOr(0); }

  void PublishSource() { source_.Publish(ThePackages().source); }

  // Parsed by the browser when it first looks, into the pool of this input's bed.
  void PublishLayout() {
    layout_.package = reinterpret_cast<const LayoutPackageHeader*>(ThePackages().layout.data());
    layout_.resourceHandle = driver.hiiHandle;
    keyStrings_.ToKey = KeyOfString;
    bed.protocols.Install(layout_);
    bed.protocols.Install(keyStrings_);
  }

  EFI_STATUS Answer(const FormDriver::Call& call) {
    if (std::exchange(askForPassword_, false))
      AskForAPassword();
    if (call.action == EFI_BROWSER_ACTION_CHANGED && std::exchange(nest_, false) && depth_ < 2) {
      const ScopedValue depth{depth_, depth_ + 1};
      (void)SendForm({driver.hiiHandle}, &FormSets[1]);
    }
    return answer_;
  }

  // As a driver may in its callback, through the browser's dialogs; the browser keeps what was
  // wrong with the entry for its status pop-up.
  void AskForAPassword() {
    char16_t password[16];
    EFI_INPUT_KEY key{};
    BrowserDialogProtocol& dialogs = *bed.protocols.Find<BrowserDialogProtocol>();
    (void)dialogs.PasswordDialog(0, 0, Next() % (std::size(password) + 1), password, &key,
                                 u"Password");
  }

  // The byte's bits 0 and 1 are the answer, 2 to 4 the buttons, 5 and 6 keep the title, replace
  // it or take it away, and bit 7 takes the last line away. What it replaces, it frees, as the
  // browser frees what the record holds when it comes back.
  void AnswerPopup(WaypointData& header) {
    constexpr WaypointStatus Answers[] = {WaypointStatus::NotHandled, WaypointStatus::SkipDefault,
                                          WaypointStatus::TakeData,
                                          WaypointStatus::TakeDataAndResult};
    auto& data = reinterpret_cast<StatusPopupData&>(header);
    VERIFY(header.size == sizeof data);
    const uint8_t choice = Next();
    header.status = Answers[choice & 3];
    data.buttonCount = (choice >> 2) & 7;
    if (const uint8_t title = (choice >> 5) & 3; title == 1 || title == 2) {
      FreePool(std::exchange(data.title, nullptr));
      if (title == 1)
        data.title = String::From(u"Notice").ValueOr({}).Release();
    }
    if ((choice & 0x80) != 0 && data.lines != nullptr && data.lineCount != 0)
      FreePool(std::exchange(data.lines[--data.lineCount], nullptr));
  }

  void Send(const DisplayEvent& event) { (void)Service().SendEvent(&Service(), &event); }

  HiiValue NextValue() {
    const uint8_t type = Next() % (EFI_IFR_TYPE_REF + 1);
    if (type != EFI_IFR_TYPE_STRING && type != EFI_IFR_TYPE_BUFFER)
      return {.type = type, .value = {.u64 = Next()}};
    Blob bytes(1 + Next() % 16);
    std::ranges::generate(bytes, [this] { return Next(); });
    return PoolValue(type, bytes);
  }

  void SendQuestionEvent(DisplayEventType type) {
    auto event = MakeEvent<QuestionEvent>(type);
    event.pageId = Service().currentPage != nullptr ? Service().currentPage->pageId : 0;
    event.questionId = Next() % 16;
    Send(event.header);
  }

  void SendValue() {
    auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
    event.value = NextValue();
    Send(event.header);
  }

  void SendPage() {
    auto event = MakeEvent<SelectPageEvent>(DISPLAY_EVENT_SELECT_PAGE);
    const uint8_t choice = Next();
    event.pageId = MakePageId(choice >> 4, choice % 16);
    Send(event.header);
  }

  void SendHotKey() {
    auto event = MakeEvent<HotKeyEvent>(DISPLAY_EVENT_HOT_KEY);
    event.action = HotKeyAction{Next() % 18u};
    event.formSetGuid = FormSets[Next() % std::size(FormSets)];
    event.formId = Next() % 5;
    event.questionId = Next() % 16;
    event.value = NextValue();
    Send(event.header);
    FreePool(event.value.buffer);
  }

  void ChangeTheDrivers() {
    constexpr EFI_STATUS Answers[] = {EFI_SUCCESS, EFI_UNSUPPORTED, EFI_NOT_READY};
    const uint8_t choice = Next();
    answer_ = Answers[choice % 3];
    driver.actionRequest = source_.actionRequest = Next() % 8;
    driver.routeStatus = (choice & 0x10) != 0 ? EFI_ACCESS_DENIED : EFI_SUCCESS;
    nest_ = (choice & 0x20) != 0;
    if ((choice & 0x40) != 0)
      PublishSource();
    if ((choice & 0x80) != 0)
      (void)RemoveHiiPackages(std::exchange(source_.hiiHandle, nullptr));
  }

  // A key on the console's keyboard, which the browser reads when its queue is empty: a scan code
  // or a character, with the shift state's valid bit and any of the others.
  void PressKey() {
    const uint8_t code = Next();
    const uint8_t modifiers = Next();
    EFI_KEY_DATA key{};
    if ((code & 0x80) != 0)
      key.Key.ScanCode = code & 0x7F;
    else
      key.Key.UnicodeChar = code;
    if (modifiers != 0)
      key.KeyState.KeyShiftState = EFI_SHIFT_STATE_VALID | modifiers;
    keyboard.Push(key);
  }

  // The setup pointer reports the press at once, as this runs inside its poll.
  void Click() {
    const uint8_t x = Next();
    const uint8_t y = Next();
    pointer.click = Point{x * 8, y * 4};
  }

  // Due in whole tenths of a second, so that the time action fires the short ones.
  void StartTimer() {
    constexpr int32_t Targets[] = {EveryEngine, 1, 2, NoEngine};
    const uint8_t choice = Next();
    auto event = MakeEvent<TimerEvent>(DISPLAY_EVENT_TIMER, Targets[choice % 4]);
    event.timerId = choice >> 2;
    const uint64_t interval = TimerMilliseconds(100 * (Next() % 16));
    event.interval = interval;
    (void)Service().RegisterTimer(&Service(), &event.header, interval);
  }

  void AskForTheSetupMenu() {
    SetupMenuInfo* menu = nullptr;
    if (Failed(Service().GetSetupMenuInfo(&Service(), &menu)))
      return;
    VERIFY(menu->signature == SetupMenuInfo::ValidSignature &&
           menu->pageCount == browser::Browser().run.pages.size());
    FreeSetupMenuInfo(menu);
  }

  // As an engine does for a page that it is not showing; the copy shares the browser's texts.
  void AskForAPage() {
    const uint8_t choice = Next();
    const uint32_t pageId = MakePageId(choice >> 4, choice % 16);
    PageDisplayRecord* page = nullptr;
    if (Failed(Service().GetPageData(&Service(), pageId, &page)))
      return;
    VERIFY(page->pageId == pageId);
    FreePool(page);
  }

  // Failures that the two answer sets of the driver action do not give: a password refused for
  // a want of rights, or the entry's own error, or any other.
  void FailTheDrivers() {
    constexpr EFI_STATUS Answers[] = {EFI_ACCESS_DENIED, EFI_NOT_FOUND, EFI_ABORTED,
                                      EFI_INVALID_PARAMETER, EFI_DEVICE_ERROR};
    answer_ = Answers[Next() % std::size(Answers)];
  }

  // What the eighth action byte does beyond time; the other bytes of its column keep time.
  void Extra(uint8_t kind) {
    switch (kind >> 3) {
      case 24:
        return PressKey();
      case 25:
        return Click();
      case 26:
        return StartTimer();
      case 27:
        return AskForTheSetupMenu();
      case 28:
        return FailTheDrivers();
      case 29:
        askForPassword_ = true;
        return;
      case 30:
        return AskForAPage();
      default:
        bed.events.SignalGroup(RefreshGroup);
        return bed.events.Advance(std::chrono::seconds{1});
    }
  }

  void Step() {
    if (input_.AtEnd())
      return Send(MakeEvent(engine.dialog ? DISPLAY_EVENT_CLOSE_DIALOG : DISPLAY_EVENT_EXIT));
    const uint8_t kind = Next();
    switch (kind % 8) {
      case 0:
        return SendQuestionEvent(DISPLAY_EVENT_SELECT_QUESTION);
      case 1:
        return SendQuestionEvent(DISPLAY_EVENT_OPEN_QUESTION);
      case 2:
        return SendValue();
      case 3:
        return SendPage();
      case 4:
        return SendHotKey();
      case 5:
        return Send(MakeEvent(PlainEvents[Next() % std::size(PlainEvents)]));
      case 6:
        return ChangeTheDrivers();
      default:
        return Extra(kind);
    }
  }

  ByteReader input_;
  FormDriver& source_ = AddDriver();
  EFI_STATUS answer_ = EFI_SUCCESS;
  bool nest_ = false;
  bool askForPassword_ = false;
  int depth_ = 0;
  LayoutPackageProtocol layout_{};
  KeyStringProtocol keyStrings_{};
  WaypointHook popup_;
};

}  // namespace
}  // namespace qyx::test

// So that the first input asks the beds for what every later one does, as the replay checks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const qyx::test::TestBed bed;
  (void)qyx::test::ThePackages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qyx::test::Session{{data, size}}.Run();
  return 0;
}
