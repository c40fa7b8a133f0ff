#include "displayengine/browser/browser_events.h"

#include "include/browser_service.h"
#include "include/display_event.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

EFI_STATUS Send(const DisplayEvent& event) {
  BrowserServiceProtocol* browser = TRY(LocateProtocol<BrowserServiceProtocol>());
  return browser->SendEvent(browser, &event);
}

EFI_STATUS SendQuestionEvent(DisplayEventType type, uint32_t pageId, uint16_t questionId,
                             const void* opCode) {
  auto event = MakeEvent<QuestionEvent>(type);
  event.pageId = pageId;
  event.questionId = questionId;
  event.opCode = opCode;
  return Send(event.header);
}

}  // namespace

EFI_STATUS SendChangeValueEvent(uint32_t pageId, uint16_t questionId, const HiiValue& value) {
  auto event = MakeEvent<ChangeValueEvent>(DISPLAY_EVENT_CHANGE_VALUE);
  event.pageId = pageId;
  event.questionId = questionId;
  event.value = value;
  return Send(event.header);
}

EFI_STATUS SendOpenQuestionEvent(uint32_t pageId, uint16_t questionId, const void* opCode) {
  return SendQuestionEvent(DISPLAY_EVENT_OPEN_QUESTION, pageId, questionId, opCode);
}

void SendSelectQuestionEvent(uint32_t pageId, uint16_t questionId, const void* opCode) {
  (void)SendQuestionEvent(DISPLAY_EVENT_SELECT_QUESTION, pageId, questionId, opCode);
}

void SendSelectMenuEvent(uint32_t pageId) {
  auto event = MakeEvent<SelectPageEvent>(DISPLAY_EVENT_SELECT_PAGE);
  event.pageId = pageId;
  (void)Send(event.header);
}

void SendHotKeyEvent(const HotKeyEntry& entry) {
  auto event = MakeEvent<HotKeyEvent>(DISPLAY_EVENT_HOT_KEY);
  event.action = entry.action;
  event.defaultId = entry.defaultId;
  event.formSetGuid = entry.targetFormSetGuid;
  event.formId = entry.targetFormId;
  event.questionId = entry.targetQuestionId;
  event.value = entry.targetValue;
  (void)Send(event.header);
}

EFI_STATUS SendShowHelpEvent() { return Send(MakeEvent(DISPLAY_EVENT_SHOW_HELP)); }

EFI_STATUS SendSaveExitEvent() { return Send(MakeEvent(DISPLAY_EVENT_SAVE_EXIT)); }

EFI_STATUS SendDiscardExitEvent() { return Send(MakeEvent(DISPLAY_EVENT_DISCARD_EXIT)); }

void SendCloseDialogEvent() { (void)Send(MakeEvent(DISPLAY_EVENT_CLOSE_DIALOG, NoEngine)); }

}  // namespace qyx::canvas
