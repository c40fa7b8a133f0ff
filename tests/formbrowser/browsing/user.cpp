/*
 * Turns a user's actions into display events and passes control between the test and the browser.
 * Actions end in Send, which hands the event to the display service and then calls Settle; that
 * resumes the browser until its poll handler finds it idle and pauses it, or until the call
 * returns. What is on display is read directly from the service and the browser's run while the
 * browser is paused. Answers to a dialog are looked up in the one last shown, so it has to be
 * opened first.
 */
#include "tests/formbrowser/browsing/user.h"

namespace qyx::test {

User::User(const browser::BrowserSettings& settings) : BrowseBed(settings) {
  pointer.onPoll = [this] { WaitForUserIfIdle(); };
}

// A key or a timer takes up to two more polls to reach the engine.
void User::WaitForUserIfIdle() {
  // The exchange stores the new count and gives the old one; they differ if the engine got an
  // event since the last poll.
  if (std::exchange(eventsSeen_, engine.events.size()) != engine.events.size())
    quietPolls_ = 0;
  // The poll that saw an event counts as 1, so the browser pauses at the third quiet poll after
  // it.
  if (++quietPolls_ < 4)
    return;
  // Reset before the pause, since the next Resume carries on right behind it and needs a full
  // count again.
  quietPolls_ = 0;
  firmware_.Pause();
}

void User::Start(std::function<EFI_STATUS()> call) {
  firmware_.Start(std::move(call));
  Settle();
}

void User::Enter(std::vector<EFI_HII_HANDLE> handles) {
  // The lambda owns the handles, because the browse goes on after Enter has returned.
  Start([this, handles = std::move(handles)] { return SendForm(handles); });
}

void User::EnterForms(const ifr::Ifr& forms) {
  driver.block.resize(12);
  driver.Publish(FormSetOf(driver, TestGuid(1)).With(forms));
  Enter(driver);
}

void User::Settle() {
  if (!firmware_.IsRunning())
    Hang("the browser has returned already");
  firmware_.Resume();
}

void User::Wait(Duration duration) {
  bed.events.Advance(duration);
  Settle();
}

void User::Send(const DisplayEvent& event) {
  EXPECT_OK(Service().SendEvent(&Service(), &event));
  Settle();
}

void User::SendValue(const HiiValue& value, EFI_QUESTION_ID id) {
  auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
  event.questionId = id;
  event.value = value;
  Send(event.header);
}

void User::Select(EFI_QUESTION_ID id) {
  auto event = MakeEvent<QuestionEvent>(DISPLAY_EVENT_SELECT_QUESTION);
  event.pageId = Page().pageId;
  event.questionId = id;
  Send(event.header);
}

void User::Open(EFI_QUESTION_ID id) {
  Select(id);
  // This event names no question: it opens the one that Select has just made current.
  Send(MakeEvent<QuestionEvent>(DISPLAY_EVENT_OPEN_QUESTION).header);
}

void User::Change(EFI_QUESTION_ID id, uint64_t number) {
  Select(id);
  SendValue(browser::MakeUint64(number), id);
}

void User::SelectPage(uint32_t pageId) {
  auto event = MakeEvent<SelectPageEvent>(DISPLAY_EVENT_SELECT_PAGE);
  event.pageId = pageId;
  Send(event.header);
}

void User::HotKey(HotKeyEvent fields) {
  fields.header = {sizeof fields, DISPLAY_EVENT_HOT_KEY};
  Send(fields.header);
}

const ShownDialog& User::Dialog() {
  if (!engine.dialog)
    Hang("no dialog is open");
  return *engine.dialog;
}

void User::Press(const std::u16string& button) {
  const Lines& buttons = Dialog().buttons;
  // Labels and values have matching positions. An unknown label gives the position past the end,
  // where at() throws.
  SendValue(Dialog().buttonValues.at(std::ranges::find(buttons, button) - buttons.begin()));
}

void User::Choose(const std::u16string& option) {
  const Lines& options = Dialog().body;
  SendValue(Dialog().optionValues.at(std::ranges::find(options, option) - options.begin()));
}

Lines User::Dismiss() {
  // Copied before the close, which takes the dialog away.
  Lines lines = Dialog().body;
  Send(MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG, NoEngine));
  return lines;
}

const PageDisplayRecord& User::Page() {
  if (Service().currentPage == nullptr)
    Hang("no form is on display");
  return *Service().currentPage;
}

Lines User::Prompts() {
  Lines prompts;
  for (const uint32_t id : std::span{Page().statementIds, Page().statementCount}) {
    StatementDisplayRecord* record = nullptr;
    EXPECT_OK(Service().GetStatementById(&Service(), Page().pageId, id, &record));
    prompts.push_back(Owned<StatementDisplayRecord> { record } -> prompt);
  }
  return prompts;
}

StatementDisplayRecord User::Question(EFI_QUESTION_ID id) {
  StatementDisplayRecord* record = nullptr;
  if (Failed(Service().GetStatementByQuestionId(&Service(), Page().pageId, id, &record)))
    Hang("the form has no question " + std::to_string(id));
  return *Owned<StatementDisplayRecord>{record};
}

Lines User::MenuTitles() {
  Lines titles;
  for (const PageRecord& page : browser::Browser().run.pages)
    titles.push_back(page.title);
  return titles;
}

ifr::Ifr FormSetOf(FormDriver& owner, const EFI_GUID& guid, std::optional<EFI_GUID> firstClass) {
  // Read at the time of the call, so the block must have its final size by then.
  const auto size = static_cast<uint16_t>(owner.block.size());
  const EFI_GUID anyClass = EFI_HII_PLATFORM_SETUP_FORMSET_GUID;
  return ifr::FormSet(guid, 0, 0, {firstClass.value_or(anyClass), anyClass})
      .With(ifr::VarStore(1, guid, "Data", size));
}

}  // namespace qyx::test
