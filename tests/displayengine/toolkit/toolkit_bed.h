// The toolkit on the board's window manager, with one white frame that fills the screen.
#pragma once

#include <vector>

#include "displayengine/toolkit/layouts/frame.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/toolkit.h"
#include "tests/support/fake_hii.h"
#include "tests/support/windows/window_bed.h"

namespace qyx::canvas {

struct Notification {
  MessageId message;
  std::u16string sender;

  bool operator==(const Notification&) const = default;
};

class RecordingFrame : public Frame {
 public:
  explicit RecordingFrame(std::vector<Notification>& log) : log_(log) {}

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override {
    if (message >= msg::ValueAccepted && message <= msg::EditEntered)
      log_.push_back({message, std::u16string{SenderOf(wParam).Name()}});
    return Frame::WindowProc(message, wParam, lParam);
  }

 private:
  std::vector<Notification>& log_;
};

class ToolkitBed : public test::WindowBed {
 public:
  static constexpr Color White = 0xFFFFFFFF;

  explicit ToolkitBed(Size screen) : WindowBed{screen} {
    VERIFY(Succeeded(StartToolkit()) && Succeeded(RegisterClasses(ToolkitClasses())));
    frame = CreateFrame<RecordingFrame>(RectAt({0, 0}, screen), notifications);
    frame->SetAttribute(u"background-color", u"0xFFFFFFFF");
    Pump();
  }

  // In place of what the frame held.
  Control* Show(StringView markup) {
    frame->RemoveAll();
    Control* first = LoadMarkup(markup, *frame);
    Pump();
    return first;
  }

  test::FakeHii hii;
  std::vector<Notification> notifications;
  Frame* frame;
};

}  // namespace qyx::canvas
