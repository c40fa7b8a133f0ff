// Lets a test play the user of a browse, step by step.
#pragma once

#include <gmock/gmock.h>

#include "include/browser_waypoints.h"
#include "include/form_set_classes.h"
#include "library/waypoint/waypoint.h"
#include "tests/formbrowser/support/browse_bed.h"
#include "tests/support/expect.h"
#include "tests/support/firmware_thread.h"

namespace qyx::test {

using testing::ElementsAre;
using testing::IsEmpty;
namespace ifr = forms::ifr;

// The browser does not return until the user leaves it, so it runs on a thread of its own. Only one
// of the two threads runs at a time: each action lets the browser work until it waits for the user
// again, or has returned.
class User : public BrowseBed {
 public:
  explicit User(const browser::BrowserSettings& settings = {});

  void Start(std::function<EFI_STATUS()> call);
  void Enter(std::vector<EFI_HII_HANDLE> handles);
  void Enter(FormDriver& owner) { Enter({owner.hiiHandle}); }
  // Enters the driver's form set, made of `forms` over a block of 12 bytes.
  void EnterForms(const ifr::Ifr& forms);
  // The same with one form, whose id is 1.
  template <std::derived_from<ifr::Ifr>... Statements>
  void EnterForm(const Statements&... statements) {
    EnterForms(ifr::Form(1).With(statements...));
  }
  void Settle();
  void Wait(Duration duration);

  // Events, as an engine sends them.
  void Send(const DisplayEvent& event);
  void Send(DisplayEventType type) { Send(MakeEvent(type)); }
  void SendValue(const HiiValue& value, EFI_QUESTION_ID id = 0);
  void Select(EFI_QUESTION_ID id);
  void Open(EFI_QUESTION_ID id);
  void Change(EFI_QUESTION_ID id, uint64_t number);
  void SelectPage(uint32_t pageId);
  void HotKey(HotKeyEvent fields);

  // The open dialog. Without one these end the test.
  const ShownDialog& Dialog();
  void Press(const std::u16string& button);
  void Choose(const std::u16string& option);
  void Type(const Lines& texts) { SendValue(PoolTexts(texts)); }
  // Closes it, and gives its lines.
  Lines Dismiss();

  // What is on display.
  const PageDisplayRecord& Page();
  Lines Prompts();
  StatementDisplayRecord Question(EFI_QUESTION_ID id);
  uint64_t Value(EFI_QUESTION_ID id) { return Question(id).hiiValue.value.u64; }
  Lines MenuTitles();

 private:
  void WaitForUserIfIdle();

  size_t quietPolls_ = 0;
  size_t eventsSeen_ = 0;
  FirmwareThread firmware_;

 public:
  // What the call returned; nothing while it runs.
  const std::optional<EFI_STATUS>& outcome = firmware_.outcome;
};

// Answers one waypoint, whose record is a `Data`.
template <typename Data>
class Handler {
 public:
  Handler(const EFI_GUID& waypoint, std::function<WaypointStatus(Data&)> answer)
      : answer_(std::move(answer)) {
    EXPECT_TRUE(
        Succeeded(hook_.Register(waypoint, WaypointPriority::Low, [this](WaypointData& data) {
          EXPECT_EQ(data.size, sizeof(Data));
          data.status = answer_(reinterpret_cast<Data&>(data));
        })));
  }

 private:
  std::function<WaypointStatus(Data&)> answer_;
  WaypointHook hook_;
};

// A form set whose one storage, with id 1, is the driver's block.
ifr::Ifr FormSetOf(FormDriver& owner, const EFI_GUID& guid,
                   std::optional<EFI_GUID> firstClass = std::nullopt);

// A question on byte `id - 1` of that storage.
constexpr ifr::Question Byte(EFI_QUESTION_ID id, EFI_STRING_ID prompt = 0, uint8_t flags = 0) {
  return {.prompt = prompt,
          .id = id,
          .store = 1,
          .offset = static_cast<uint16_t>(id - 1),
          .flags = flags};
}

}  // namespace qyx::test
