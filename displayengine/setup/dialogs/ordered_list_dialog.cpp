#include "displayengine/setup/dialogs/ordered_list_dialog.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/values/question_values.h"

namespace qyx::canvas {
namespace {

// The first id is that of Escape.
constexpr int32_t FirstHotKeyId = 2;
constexpr uint32_t MovingKeys[] = {key::F5, key::F6, key::Plus, key::Minus};

void ShowSelection(Control& item, uint32_t add, uint32_t remove) {
  if ((add & ControlState::Selected) != 0)
    item.SetAttribute(u"background-color", u"@menulightcolor");
  else if ((remove & ControlState::Selected) != 0)
    item.SetAttribute(u"background-color", ColorText{palette::ListOption});
}

// Enter takes the selection away, and the keys need one when the focus comes back.
void KeepASelection(Control& control, uint32_t add, uint32_t /*remove*/) {
  if (auto* list = control.As<ListView>(); (add & ControlState::Focused) && !list->SelectedItem())
    list->SetSelection(0);
}

EFI_STATUS AppendOption(ListView& list, const OptionDisplayRecord& option) {
  Control* item = LoadMarkup(OrderedListItemMarkup, list);
  if (item == nullptr)
    return EFI_OUT_OF_RESOURCES;
  item->SetUserData(static_cast<intptr_t>(option.hiiValue.value.u64));
  item->stateHook = ShowSelection;
  Part{*item, u"Words"}.SetText(option.text);
  Part{*item, u"Icon"}.SetImage(option.image);
  return EFI_SUCCESS;
}

}  // namespace

OrderedListDialog::OrderedListDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : SetupDialog(QuestionFrameMarkup, std::move(request), mainWindow) {}

void OrderedListDialog::Fill() {
  FillQuestionFrame(OrderedListContentMarkup, TitleSource::Request);
  list_ = FindChild<ListView>(u"OrderedListList");
  if (list_ == nullptr)
    return;
  list_->stateHook = KeepASelection;
  SetAttributeIfControl(list_->VerticalScrollBar(), u"displayscrollbar", u"false");
  if (Succeeded(FillOrderedList())) {
    list_->Focus();
  } else {
    // Half a list must not be stored.
    list_->RemoveAll();
    Part{*this, u"Ok"}.Focus();
  }
  int32_t id = FirstHotKeyId;
  for (const uint32_t virtualKey : MovingKeys)
    WindowManager().RegisterHotKey(GetWindow(), id++, 0, virtualKey);
}

EFI_STATUS OrderedListDialog::FillOrderedList() {
  const StatementDisplayRecord* statement = CurrentStatement();
  if (statement == nullptr || OptionsOf(*statement).empty())
    return EFI_NOT_FOUND;
  sizeCode_ = statement->options[0].hiiValue.type;
  for (size_t position = 0; position < statement->maxContainers; ++position) {
    if (const OptionDisplayRecord* option = OptionAtPosition(*statement, position))
      TRY(AppendOption(*list_, *option));
  }
  return list_->ItemCount() > 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

void OrderedListDialog::OnHotKey(uint32_t virtualKey) {
  const bool movesUp = virtualKey == key::F6 || virtualKey == key::Plus;
  const int32_t from = list_->GetSelection();
  const int32_t to = list_->FindItemInDirection(from, movesUp ? key::Up : key::Down);
  if (Succeeded(list_->SwapItems(from, to)))
    list_->SelectItem(to);
}

void OrderedListDialog::OnControlUsed(Control& sender) {
  if (&sender == list_)
    Part{*this, u"Cancel"}.Focus();
  else if (sender.Name() == u"Ok")
    (void)CommitOrderedList();
  else
    SendCloseDialogEvent();
}

EFI_STATUS OrderedListDialog::CommitOrderedList() const {
  if (list_ == nullptr || list_->ItemCount() == 0)
    return EFI_ABORTED;
  const std::span<Control* const> items = list_->Children();
  Bytes elements = TRY(Bytes::WithSize(items.size() * OrderedListElementSize(sizeCode_)));
  for (size_t index = 0; index < items.size(); ++index)
    SetOrderedListElement(elements, sizeCode_, index, items[index]->UserData());
  return AnswerWithBytes(EFI_IFR_TYPE_BUFFER, std::move(elements));
}

}  // namespace qyx::canvas
