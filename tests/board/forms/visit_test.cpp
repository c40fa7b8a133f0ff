// Whole visits to the board's pages, through the form browser.
#include <deque>
#include <functional>

#include "board/forms/setup_entry.h"
#include "board/forms/setup_forms.h"
#include "formbrowser/browser.h"
#include "include/display_engine.h"
#include "platform/runtime/thunk.h"
#include "tests/support/expect.h"
#include "tests/support/fake_graphics.h"
#include "tests/support/fake_hii.h"

namespace qyx::forms {
namespace {

namespace setting = board::setting;

// As a display engine: takes one step each time a page is shown, and says yes to every dialog.
class Visit : public test::BedTest, public DisplayEngineProtocol {
 protected:
  using Step = std::function<void()>;

  // The protocol's fields are filled by position, and Hear is the one callback here that does any
  // work. The fake HII and display are members, so they exist before this body loads the drivers.
  Visit()
      : DisplayEngineProtocol{sizeof(DisplayEngineProtocol),
                              EngineIdGuid,
                              Accept,
                              Accept,
                              Accept,
                              Accept,
                              Thunk<&Visit::Hear>} {
    EXPECT_OK(bed.LoadDxe(StartSetupForms));
    EXPECT_OK(bed.LoadDxe([] { return browser::InitializeFormBrowser({}); }));
    // The cast picks out the protocol part of the fixture, whose address may differ from that of
    // the whole object.
    bed.protocols.Install(Guid, static_cast<DisplayEngineProtocol*>(this));
  }

  // Runs one visit from start to end. The last step has to leave the setup, because Hear fails
  // when a page is shown and no step is left; a visit that ends early is caught by the check for
  // leftover steps.
  void Go(std::deque<Step> steps) {
    steps_ = std::move(steps);
    EXPECT_OK(RunSetup());
    EXPECT_TRUE(steps_.empty());
  }

  // The page number is looked up when the step runs, not when the list is built. It fills the
  // upper 16 bits of the page id and the form the lower 16, so form 1 of the page at index 2 is
  // 0x20001.
  static Step Page(const EFI_GUID& guid, EFI_FORM_ID form = 1) {
    return [guid, form] {
      auto event = MakeEvent<SelectPageEvent>(DISPLAY_EVENT_SELECT_PAGE);
      const auto index = static_cast<uint32_t>(
          std::ranges::find(Pages(), guid, &forms::Page::guid) - Pages().begin());
      event.pageId = index << 16 | form;
      Send(event.header);
    };
  }

  // A question's id is the offset of its setting. The event starts from the question's present
  // value, so that the type stays as the browser gave it and just the byte is replaced.
  static Step Change(const board::Setting& field, uint8_t value) {
    return [field, value] {
      Tell(DISPLAY_EVENT_SELECT_QUESTION, field.offset);
      auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
      event.pageId = Service().currentPage->pageId;
      event.questionId = field.offset;
      event.value = Question(field.offset).hiiValue;
      event.value.value.u8 = value;
      Send(event.header);
    };
  }

  static Step Open(EFI_QUESTION_ID id) {
    return [id] {
      Tell(DISPLAY_EVENT_SELECT_QUESTION, id);
      Tell(DISPLAY_EVENT_OPEN_QUESTION, id);
    };
  }

  static Step Press(DisplayEventType type) {
    return [type] { Send(MakeEvent(type)); };
  }

  // Looks the question up on the page now shown. The record is copied out before the temporary
  // owner releases it at the end of the statement.
  static StatementDisplayRecord Question(EFI_QUESTION_ID id) {
    StatementDisplayRecord* record = nullptr;
    VERIFY(Succeeded(Service().GetStatementByQuestionId(&Service(), Service().currentPage->pageId,
                                                        id, &record)));
    return *Owned<StatementDisplayRecord>{record};
  }

  // Comes back empty as long as nothing has been saved.
  test::Blob Stored() { return bed.variables.Data(SetupVariable.name, SetupVariable.vendor); }

  static BrowserServiceProtocol& Service() { return browser::Browser().service; }

  std::u16string typed;  // The answer to the next dialog.

 private:
  static EFI_STATUS EFIAPI Accept(DisplayEngineProtocol*, const BrowserConsoleDevice*) {
    return EFI_SUCCESS;
  }
  static void Send(const DisplayEvent& event) {
    EXPECT_OK(Service().SendEvent(&Service(), &event));
  }

  static void Tell(DisplayEventType type, EFI_QUESTION_ID id) {
    auto event = MakeEvent<QuestionEvent>(type);
    event.pageId = Service().currentPage->pageId;
    event.questionId = id;
    Send(event.header);
  }

  // Drives the visit: the browser reports to this method, which answers through SendEvent. Taking
  // typed by exchange uses an answer once, so a later dialog gets a plain yes.
  EFI_STATUS Hear(const DisplayEvent* event) {
    if (event->type == DISPLAY_EVENT_OPEN_DIALOG)
      Answer(std::exchange(typed, {}));
    if (event->type == DISPLAY_EVENT_REFRESH_FORM) {
      VERIFY(!steps_.empty());
      // The step leaves the queue after it has run, since popping it first would destroy the
      // function while it executes.
      steps_.front()();
      steps_.pop_front();
    }
    return EFI_SUCCESS;
  }

  void Answer(const std::u16string& text) {
    auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
    if (!text.empty()) {
      // The size counts the closing null and also keeps nulls inside the text: the 13 characters
      // of "secret", null, "secret" make 14 * 2 = 28 bytes.
      const auto size = static_cast<uint16_t>((text.size() + 1) * sizeof(char16_t));
      event.value = {EFI_IFR_TYPE_STRING,
                     static_cast<uint8_t*>(AllocateCopyPool(text.c_str(), size)), size};
    }
    Send(event.header);
  }

  test::FakeHii hii_;
  test::FakeGraphics display_{{{1024, 768}},
                              test::NewFormDriver()};  // Consoles have a device path.
  std::deque<Step> steps_;
};

// The second visit starts from the defaults, so the resolution discarded in the first must not
// turn up in what it saves.
TEST_F(Visit, EditsOfSeveralPagesAreSavedTogetherOrNotAtAll) {
  Go({Page(ConfigurationPageGuid), Change(setting::NativeResolution, 1), Page(ExitPageGuid),
      Open(question_id::DiscardAndExit)});
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(bed.runtime.resets.empty());

  Go({Page(ConfigurationPageGuid), Change(setting::PcieWake, 1), Page(BootPageGuid),
      Change(setting::Ipv4First, 0), Page(ExitPageGuid), Open(question_id::SaveAndExit)});
  board::SetupBytes expected = board::DefaultSetup;
  expected[SetupFields.pcieWake.offset] = 1;
  expected[SetupFields.ipv4First.offset] = 0;
  EXPECT_EQ(Stored(), test::BlobOf(expected));
  EXPECT_EQ(bed.runtime.resets.size(), 1U);
}

TEST_F(Visit, DefaultsCoverEverySettingAndNothingElse) {
  board::SetupBytes expected;
  expected.fill(1);
  // This has to be stored while the bytes are still all 1. The loop then puts the defaults where a
  // setting lies, and a byte that belongs to no setting must still be 1 after loading defaults and
  // saving.
  bed.variables.Set(SetupVariable.name, SetupVariable.vendor, expected);
  for (const board::Setting& field : setting::All)
    std::copy_n(&board::DefaultSetup[field.offset], field.width, &expected[field.offset]);

  Go({Press(DISPLAY_EVENT_LOAD_DEFAULT), Page(BootPageGuid), Press(DISPLAY_EVENT_SAVE_EXIT)});
  EXPECT_EQ(Stored(), test::BlobOf(expected));
}

TEST_F(Visit, APasswordOpensThePowerOnSettingAndGuardsTheNextVisit) {
  using namespace std::string_literals;
  Go({Page(SecurityPageGuid),
      [&] {
        EXPECT_TRUE(Question(SetupFields.powerOnPassword.offset).grayedOut);
        // The s suffix keeps the null in the middle; without it the string would end after the
        // first word.
        typed = u"secret\0secret"s;
        Open(question_id::Password)();
      },
      [] {
        EXPECT_FALSE(Question(SetupFields.powerOnPassword.offset).grayedOut);
        Press(DISPLAY_EVENT_DISCARD_EXIT)();
      }});

  // Set before Go, because a dialog raised while the visit opens takes its answer before the first
  // step runs.
  typed = u"secret";
  Go({[] {
    size_t count = 0;
    // The list has no count; an entry with id 0 ends it.
    for (const HotKeyEntry* key = Service().currentPage->hotKeys; key->id != 0; ++key)
      ++count;
    EXPECT_EQ(count, 11U) << "a key whose name is not understood is dropped";
    Press(DISPLAY_EVENT_DISCARD_EXIT)();
  }});
}

}  // namespace
}  // namespace qyx::forms
