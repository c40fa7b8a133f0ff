// What all dialogs of the setup utility share. A dialog only sends its answer; it stays on the
// screen until the browser closes it.
#pragma once

#include "displayengine/setup/dialogs/dialog_request_copy.h"
#include "displayengine/setup/window/main_window.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/layouts/dialog.h"
#include "platform/runtime/bytes.h"

namespace qyx::canvas {

// What MenuStyleFixed changes in the small gray buttons.
inline constexpr AttributeText FixedStyleButton =
    AttributeText{}
        .Add(u"background-color", u"0x0")
        .Add(u"focustextcolor", palette::FixedStyleButtonText);

class SetupDialog : public Dialog {
 protected:
  SetupDialog(Template markup, DialogRequestCopy&& request, DisplayEngine& mainWindow)
      : Dialog(markup), request_(std::move(request)), mainWindow_(mainWindow) {}

  const DialogRequestCopy& Request() const { return request_; }
  DisplayEngine& MainWindow() const { return mainWindow_; }

  // Fills and places the dialog, and gives one of its controls the focus.
  virtual void Fill() = 0;
  // Cancels the dialog, unless overridden.
  virtual void OnEscape();
  // A control has notified that it was clicked, or that Enter was pressed in it.
  virtual void OnControlUsed(Control& /*sender*/) {}
  // For hot keys that the dialog has registered itself.
  virtual void OnHotKey(uint32_t /*virtualKey*/) {}

  // --- Filling

  // Where "DialogTitle" takes its text from. A source without a text leaves the markup's.
  enum class TitleSource : uint8_t {
    Request,
    // Numbers and strings typed over a page, whose requests may have no title of their own.
    RequestOrPrompt,
    // Dates and times always name their question.
    Prompt,
  };
  void ShowTitle(TitleSource source = TitleSource::Request) const;
  // The title, image and help of templates/question_frame.xml, and `content` below them.
  void FillQuestionFrame(Template content, TitleSource title);
  // The request's texts for "Ok" and "Cancel", if it has two.
  void NameButtons() const;
  // The title makes way while the on-screen keyboard shows.
  void WatchKeyboard();

  // --- Placing

  // The size that the template asks for.
  Size DesiredSize() const;
  // As near to the rectangle as the main window allows.
  void MoveTo(const Rect& rect);
  void Center();

  // --- Answering

  static EFI_STATUS Answer(const HiiValue& value, uint32_t pageId = 0, uint16_t questionId = 0);
  // Of the type string or buffer. What cannot be sent is wiped.
  static EFI_STATUS AnswerWithBytes(uint8_t type, Bytes bytes);
  // The texts of these edits, one after the other, each with its terminator.
  EFI_STATUS AnswerWithTexts(std::span<const StringView> editNames) const;

 private:
  bool DialogProc(MessageId message, WParam wParam, LParam lParam) final;
  void PollKeyboardForTitle();

  DialogRequestCopy request_;
  DisplayEngine& mainWindow_;
};

}  // namespace qyx::canvas
