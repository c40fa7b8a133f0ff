#include "displayengine/setup/dialogs/one_of_dialog.h"

#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/controls/label.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/text.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

constexpr AttributeText SelectedWithForm = AttributeText{}
                                               .Add(u"textcolor", palette::Inverted)
                                               .Add(u"background-color", palette::Highlight);
constexpr AttributeText SelectedWithoutForm =
    AttributeText{}
        .Add(u"textcolor", palette::Text)
        .Add(u"background-color", palette::FocusBackground);
// The option that holds the question's value keeps the highlight when the selection leaves it.
constexpr AttributeText CurrentOption = AttributeText{}
                                            .Add(u"textcolor", palette::Highlight)
                                            .Add(u"background-color", palette::Background);
constexpr AttributeText OtherOption =
    AttributeText{}.Add(u"textcolor", palette::Text).Add(u"background-color", palette::Background);

}  // namespace

OneOfDialog::OneOfDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : SetupDialog(request.hasForm ? DropDownMarkup : OptionMenuMarkup, std::move(request),
                  mainWindow) {}

void OneOfDialog::Fill() {
  auto* list = FindChild<ListView>(u"OneOfList");
  if (list == nullptr)
    return;
  ShowTitle();
  ShowSelectionHint(*this);
  SetAttributeIfControl(list->VerticalScrollBar(), u"displayscrollbar", u"false");
  list->itemActivatedHook = [this](ListView&, Control& item, int32_t) { OneOfChosen(item); };
  AddOptions(*list);
  if (Request().hasForm)
    DropDown(*list);
  else
    PlaceAsMenu(*list);
  list->Focus();
}

void OneOfDialog::AddOptions(ListView& list) {
  const DialogRequestCopy& request = Request();
  int32_t selection = 0;
  for (size_t line = 0; line < request.optionValues.size(); ++line) {
    Control* item = LoadMarkup(request.hasForm ? DropDownItemMarkup : OptionMenuItemMarkup, list);
    if (item == nullptr)
      continue;
    item->SetUserData(static_cast<intptr_t>(line));
    item->stateHook = [this](Control& control, uint32_t add, uint32_t remove) {
      ShowSelection(control, add, remove);
    };
    Part{*item, u"Option"}.SetText(request.body[line]);
    if (AreEqual(request.optionValues[line].Value(), request.value.Value())) {
      currentLine_ = line;
      selection = list.ItemCount() - 1;
    }
  }
  list.SetSelection(selection);
}

void OneOfDialog::ShowSelection(Control& item, uint32_t add, uint32_t remove) const {
  const Part option{item, u"Option"};
  const bool hasForm = Request().hasForm;
  if ((add & ControlState::Selected) != 0) {
    option.Apply(hasForm ? SelectedWithForm : SelectedWithoutForm);
  } else if ((remove & ControlState::Selected) != 0) {
    const bool isCurrent = hasForm && currentLine_ == static_cast<size_t>(item.UserData());
    option.Apply(isCurrent ? CurrentOption : OtherOption);
  }
}

void OneOfDialog::OneOfChosen(const Control& item) const {
  (void)Answer(Request().optionValues[static_cast<size_t>(item.UserData())].Value());
}

// A list that is too long for the screen shows whole options, and scrolls.
void OneOfDialog::LimitHeight(ListView& list) {
  const int32_t excess = DesiredSize().height - MainWindow().ScreenRect().Height();
  if (excess <= 0 || list.ItemCount() == 0)
    return;
  const int32_t itemHeight = std::max(list.ItemAt(0)->Height(), 1);
  const int32_t hiddenItems = (excess + itemHeight - 1) / itemHeight;
  list.SetHeight(std::max(list.ItemCount() - hiddenItems, 1) * itemHeight);
  SetAttributeIfControl(list.VerticalScrollBar(), u"displayscrollbar", u"true");
}

void OneOfDialog::DropDown(ListView& list) {
  LimitHeight(list);
  const Control* row = MainWindow().SelectedPageItem();
  const Control* box = row != nullptr ? row->FindChild(u"OptionContainer") : nullptr;
  // A driver may ask its own question from a row without a box.
  if (box == nullptr || !box->IsVisible()) {
    Part{*this, u"OneOfDialog"}.Set(u"padding", u"2,2,2,2");
    return Center();
  }
  Part{*row, u"OptionValue"}.Set(u"textcolor", ColorText{palette::Highlight});
  const Rect anchor = box->ScreenRect();
  Part{*this, u"OneOfDialog"}.SetWidth(anchor.Width());
  // The box's lower edge is the list's upper one, unless the list has to move up.
  if (anchor.bottom + DesiredSize().height > MainWindow().ScreenRect().bottom)
    Part{*this, u"OneOfDialog"}.Set(u"padding", u"2,2,2,2");
  MoveTo(RectAt({anchor.left, anchor.bottom}, DesiredSize()));
}

void OneOfDialog::PlaceAsMenu(ListView& list) {
  // The frame grows with the longest option.
  int32_t widest = list.Width();
  for (const Control* item : list.Children()) {
    if (const auto* option = item->FindChild<Label>(u"Option")) {
      widest = std::max(widest, TextExtent(option->FontSize(), option->Text()).width +
                                    option->GetPadding().Horizontal());
    }
  }
  const int32_t frame = DesiredSize().width - list.Width();
  widest = std::min(widest, MainWindow().ScreenRect().Width() - frame);
  list.SetWidth(widest);
  Part{*this, u"OneOfDialog"}.SetWidth(widest + frame);
  LimitHeight(list);
  Center();
}

}  // namespace qyx::canvas
