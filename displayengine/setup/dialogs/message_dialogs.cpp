#include "displayengine/setup/dialogs/message_dialogs.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/engine_strings.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/values/string_arrays.h"
#include "displayengine/values/string_cells.h"
#include "include/browser_pcds.h"

namespace qyx::canvas {
namespace {

// Below this height a question without a form has smaller text.
constexpr int32_t SmallScreenHeight = 600;

bool IsSet(const Pcd<bool>& flag) { return GetPcd(flag).ValueOr(false); }

Template PopUpMarkupFor(const DialogRequestCopy& request) {
  if (request.hasForm && (request.flags & DialogFlag::Question) == 0)
    return MessageDialogMarkup;
  return request.buttons.empty() ? NoticePopUpMarkup : QuestionPopUpMarkup;
}

}  // namespace

void ButtonDialog::ShowBody() const {
  if (const Result<String> text = JoinLines(Request().body))
    Part{*this, u"DialogText"}.SetText(*text);
}

void ButtonDialog::AddButtons(Template markup, StringView furtherAttributes) {
  Control* row = FindControl(u"DialogButtonList");
  const DialogRequestCopy& request = Request();
  if (row == nullptr || request.buttons.empty())
    return;
  row->SetVisible(true);
  Control* chosen = nullptr;
  for (size_t index = 0; index < request.buttons.size(); ++index) {
    Control* button = request.buttons[index].data() != nullptr ? LoadMarkup(markup, *row) : nullptr;
    if (button == nullptr)
      continue;
    ApplyAttributeList(button, furtherAttributes);
    button->SetAttribute(u"text", request.buttons[index]);
    button->SetUserData(static_cast<intptr_t>(index));
    // The last one wins; with none the focus stays on the dialog until Tab or a click.
    if (index < request.buttonValues.size() &&
        AreEqual(request.buttonValues[index].Value(), request.value.Value()))
      chosen = button;
  }
  if (chosen != nullptr)
    chosen->Focus();
}

void ButtonDialog::OnControlUsed(Control& sender) {
  const auto index = static_cast<size_t>(sender.UserData());
  if (index < Request().buttonValues.size())
    (void)Answer(Request().buttonValues[index].Value());
  else
    SendCloseDialogEvent();
}

// --- Pop-ups

PopUpDialog::PopUpDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : ButtonDialog(PopUpMarkupFor(request), std::move(request), mainWindow) {}

void PopUpDialog::Fill() {
  ShowTitle();
  ShowBody();
  SelectDialogImage();
  if (Request().buttons.empty())
    ShowKeyPrompt();
  if (IsQuestion() && !Request().hasForm && ScreenSize().height < SmallScreenHeight)
    Part{*this, u"DialogText"}.Set(u"font-size", u"16");
  AddButtons(PopUpButtonMarkup);
  FitPopUpDialog();
}

void PopUpDialog::SelectDialogImage() const {
  const Part image{*this, u"DialogImage"};
  if (!Request().buttons.empty()) {
    image.Set(u"background-image", u"@K07DialogQuestion");
    Part{*this, u"QuestionText"}.SetVisible(!IsSet(ConfirmationDialogFlag));
  } else if (IsSet(SuccessDialogFlag)) {
    image.Set(u"background-image", u"@K07Success");
  } else if (IsSet(FailureDialogFlag)) {
    image.Set(u"background-image", u"@K07Failed");
  }
  // Without either flag the place stays empty, so that every notice starts its text alike.
}

// Only the pop-up over a page speaks the user's language here; the others keep the markup's text.
void PopUpDialog::ShowKeyPrompt() const {
  const Part prompt{*this, u"QuestionText"};
  // The platform raises the flag when it halts, and after a halt no key will help.
  if (!IsQuestion() && IsSet(HaltDialogFlag)) {
    prompt.Hide();
  } else if (IsQuestion() && Request().hasForm) {
    if (const Result<String> text = EngineString(string_id::PressAnyKey))
      prompt.SetText(*text);
  }
}

// The dialog grows with its text. What would push the buttons off the screen is cut.
void PopUpDialog::FitPopUpDialog() {
  const int32_t excess = DesiredSize().height - MainWindow().ScreenRect().Height();
  if (auto* area = FindControl(u"DialogTextArea"); area != nullptr && excess > 0) {
    const int32_t height = area->MeasureDesiredSize({area->Width(), MaxExtent}).height;
    area->SetHeight(std::max(height - excess, 1));
  }
  Center();
}

void PopUpDialog::OnEscape() {
  if (Request().hasForm || !IsQuestion() || Request().buttons.empty())
    ButtonDialog::OnEscape();
}

void PopUpDialog::OnKeyDown(uint32_t /*virtualKey*/) {
  if (Request().buttons.empty())
    SendCloseDialogEvent();
}

// --- Help

HelpDialog::HelpDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : ButtonDialog(HelpDialogMarkup, std::move(request), mainWindow) {}

// The help is its text alone: its title names nothing that the text does not.
void HelpDialog::Fill() {
  ShowBody();
  Center();
  Part{*this, u"DialogButton"}.Focus();
}

void HelpDialog::OnControlUsed(Control& /*sender*/) { SendCloseDialogEvent(); }

// --- The confirm page

ConfirmPageDialog::ConfirmPageDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : ButtonDialog(ConfirmPageMarkup, std::move(request), mainWindow) {}

void ConfirmPageDialog::Fill() {
  ShowTitle();
  const std::span<const String> body = Request().body;
  if (!body.empty())
    Part{*this, u"ConfirmPageConfirmString"}.SetText(body[0]);
  if (body.size() > 1)
    Part{*this, u"ConfirmPageDialogText"}.SetText(body[1]);

  std::array<char16_t, 96> buffer;
  AddButtons(ConfirmPageButtonMarkup,
             FormatTo(buffer, u"width='%d' %s", MaxButtonCells(),
                      MenuStyleFixed() ? StringView{FixedStyleButton} : u""));
}

// The width of every button, in pixels.
size_t ConfirmPageDialog::MaxButtonCells() const {
  constexpr size_t PixelsPerByte = 5;
  constexpr size_t Margin = 4;
  size_t longest = 0;
  for (const String& text : Request().buttons)
    longest = std::max(longest, StringCellBytes(text.data()));
  return longest * PixelsPerByte + Margin;
}

}  // namespace qyx::canvas
