// Everything that the engine tells the form browser. The browser queues the events, so none of
// these calls comes back into the engine. Each fails when there is no browser.
#pragma once

#include "include/hii_value.h"
#include "include/hot_key.h"
#include "platform/uefi/base.h"

namespace qyx::canvas {

// On success the browser has taken over the pool buffer of a string or buffer value.
EFI_STATUS SendChangeValueEvent(uint32_t pageId, uint16_t questionId, const HiiValue& value);
EFI_STATUS SendOpenQuestionEvent(uint32_t pageId, uint16_t questionId, const void* opCode);
void SendSelectQuestionEvent(uint32_t pageId, uint16_t questionId, const void* opCode);
void SendSelectMenuEvent(uint32_t pageId);
void SendHotKeyEvent(const HotKeyEntry& entry);
EFI_STATUS SendShowHelpEvent();
EFI_STATUS SendSaveExitEvent();
EFI_STATUS SendDiscardExitEvent();

// The user has cancelled the dialog.
void SendCloseDialogEvent();

}  // namespace qyx::canvas
