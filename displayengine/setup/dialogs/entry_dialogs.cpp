#include "displayengine/setup/dialogs/entry_dialogs.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/controls/edit.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/values/numeric_input.h"
#include "displayengine/values/question_values.h"

namespace qyx::canvas {
namespace {

constexpr StringView NumberEdit = u"InputNumericText";
constexpr StringView StringEdit = u"InputStringText";

void SetNumber(const Part& edit, StringView attribute, uint64_t number) {
  std::array<char16_t, 24> buffer;
  edit.Set(attribute, FormatTo(buffer, u"0x%lx", number));
}

}  // namespace

void EntryDialog::FocusEdit(StringView name) const {
  Part{*this, Request().inputCount > 0 ? name : u"Cancel"}.Focus();
}

void EntryDialog::OnControlUsed(Control& sender) {
  Control* ok = FindControl(u"Ok");
  if (sender.Name() == u"Cancel")
    SendCloseDialogEvent();
  else if (ok != nullptr && &sender != ok)
    ok->Focus();
  else
    (void)Commit();
}

// --- Numbers

NumericDialog::NumericDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : EntryDialog(request.hasForm ? QuestionFrameMarkup : NumericDialogMarkup, std::move(request),
                  mainWindow) {}

void NumericDialog::Fill() {
  if (Request().hasForm) {
    FillQuestionFrame(NumericContentMarkup, TitleSource::RequestOrPrompt);
    NameButtons();
    WatchKeyboard();
  } else {
    ShowTitle();
    AddButtons();
  }
  if (Request().question)
    ApplyRange(*Request().question);
  FocusEdit(NumberEdit);
}

void NumericDialog::AddButtons() {
  const Part row{*this, u"DialogButtonList"};
  if (!row || Request().buttons.empty())
    return;
  LoadMarkup(NumericButtonsMarkup, *row.Show().Get());
  if (MenuStyleFixed()) {
    for (const StringView name : {u"Ok", u"Cancel"})
      Part{*this, name}.Apply(FixedStyleButton);
  }
}

void NumericDialog::ApplyRange(const EditedQuestion& question) const {
  const Part edit{*this, NumberEdit};
  SetNumber(edit, u"minvalue", question.minimum);
  SetNumber(edit, u"maxvalue", question.maximum);
  if (IsHexadecimal(question.flags)) {
    edit.Set(u"valuetype", u"hex");
    Part{*this, u"Prefix"}.SetText(u"0x");
  } else {
    edit.Set(u"valuetype", u"dec").Set(u"padding", Request().hasForm ? u"7,3,0,3" : u"0,0,0,0");
  }
}

void NumericDialog::OnEscape() {
  if (Request().hasForm)
    EntryDialog::OnEscape();
}

// What is no number, or out of range, is not sent, and the user can go on typing.
EFI_STATUS NumericDialog::Commit() {
  auto* edit = FindChild<UiEdit>(NumberEdit);
  if (edit == nullptr || !Request().question)
    return EFI_NOT_READY;
  const Result<uint64_t> number = edit->Number();
  if (!number || *number < edit->MinValue() || *number > EffectiveMaximum(edit->MaxValue())) {
    edit->Focus();
    return EFI_INVALID_PARAMETER;
  }
  HiiValue value = Request().question->value;
  value.value.u64 = *number;
  return Answer(value);
}

// --- Strings

StringDialog::StringDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : EntryDialog(QuestionFrameMarkup, std::move(request), mainWindow) {}

void StringDialog::Fill() {
  if (!Request().question)
    return;
  const EditedQuestion& question = *Request().question;
  FillQuestionFrame(StringContentMarkup, TitleSource::RequestOrPrompt);
  if (const size_t room = question.value.bufferLen / sizeof(char16_t); room > 1)
    (void)FitEditToLength(room - 1);
  const Part edit{*this, StringEdit};
  edit.SetText(question.text);
  SetNumber(edit, u"maxlength", question.maximum);
  NameButtons();
  FocusEdit(StringEdit);
  WatchKeyboard();
}

// Makes the edit as high as a text of that many wide letters needs.
EFI_STATUS StringDialog::FitEditToLength(size_t length) const {
  constexpr int32_t OneLine = 27;
  constexpr int32_t MaxHeight = 100;
  constexpr int32_t BoxFrame = 2;
  constexpr int32_t AreaFrame = 14;

  const Part edit{*this, StringEdit};
  if (!edit)
    return EFI_NOT_FOUND;
  String widest;
  TRY(widest.Resize(length));
  std::ranges::fill(widest, u'M');
  edit.SetText(widest).SetHeight(WrapContent);
  const int32_t height =
      std::clamp(edit->MeasureDesiredSize({MaxExtent, MaxExtent}).height, OneLine, MaxHeight);
  edit.SetHeight(height);
  Part{*this, u"InputStringBox"}.SetHeight(height + BoxFrame);
  Part{*this, u"InputStringArea"}.SetHeight(height + AreaFrame);
  return EFI_SUCCESS;
}

EFI_STATUS StringDialog::Commit() { return AnswerWithTexts({&StringEdit, 1}); }

}  // namespace qyx::canvas
