// What the tests of the setup display share.
#pragma once

#include <gmock/gmock.h>

#include "displayengine/toolkit/controls/label.h"
#include "displayengine/toolkit/drawing/palette.h"
#include "tests/displayengine/setup/bed/setup_bed.h"
#include "tests/support/expect.h"
#include "tests/support/pictures/screenshot.h"

namespace qyx::test {

namespace ifr = forms::ifr;
using namespace std::chrono_literals;
using testing::ElementsAre;

inline constexpr uint32_t White = 0xFFFFFFFF;
// Taken from the palette, so the tests follow when a colour there changes.
inline constexpr uint32_t Highlight = canvas::palette::Highlight;
inline constexpr uint32_t FocusedRowColor = canvas::palette::FocusBackground;

// Few pixels make for a fast test.
inline Machine SmallMachine(forms::layout::Section (*moreLayouts)() = [] {
  // An empty section adds nothing to the board's own layouts.
  return forms::layout::Section{};
}) {
  // The lambda copies the function pointer because it runs after this function has returned. The
  // size given to BoardLayouts has to match the one mode.
  return {.modes = {{800, 600}},
          .layouts = [=] { return forms::BoardLayouts({800, 600}) + moreLayouts(); }};
}

// Whether a label in or under the control shows the text.
inline bool HasText(canvas::Control* control, StringView text) {
  // Null counts as having no text, so the result of a search can be passed in unchecked.
  if (control == nullptr)
    return false;
  // Part of the label's text is enough. A label that does not match still has its children
  // searched.
  if (const auto* label = control->As<canvas::Label>(); label && label->Text().contains(text))
    return true;
  for (canvas::Control* child : control->Children()) {
    if (HasText(child, text))
      return true;
  }
  return false;
}

// Cut from the whole screen, so whatever is drawn over the control is in the picture too.
inline Picture PictureOf(SetupBed& setup, const canvas::Control& control) {
  return Screenshot(setup.display).Cropped(control.ScreenRect());
}

// Without a dialog the picture is empty, which spares the caller a null check.
inline Picture DialogPicture(SetupBed& setup) {
  return setup.Dialog() != nullptr ? PictureOf(setup, *setup.Dialog()) : Picture{};
}

inline bool HasFocus(const canvas::Control& control) {
  return control.HasState(canvas::ControlState::Focused);
}

// Where the questions of SampleForms keep their values.
struct Sample {
  // Offsets into the driver's block. Order takes three bytes from 4, Date four from 7 and Time
  // three from 11. Name has ten UTF-16 characters, 14 to 33, and Secret eight, 34 to 49, which
  // gives the size of 50.
  enum : uint16_t { Speed, Wake, Limit, Mask, Order, Date = 7, Time = 11, Name = 14, Secret = 34 };
  static constexpr size_t Size = 50;
};

// One question of each kind, and a second form. `decorate` may change every text.
inline ifr::Ifr SampleForms(
    SetupBed& setup, const std::function<std::u16string(const char16_t*)>& decorate =
                         [](const char16_t* text) { return std::u16string{text}; }) {
  using namespace ifr;
  // Speed is Medium, Limit is 120, which lies between the steps 100 and 150, and Order is 1, 2, 3.
  // The year is 0x07E8, 2024, followed by January 31 and 23:59:30, so one step up rolls over. The
  // name is "Al".
  setup.driver.block = {1, 0, 120, 31, 1, 2, 3, 0xE8, 0x07, 1, 31, 23, 59, 30, 'A', 0, 'l', 0};
  // The 18 bytes grow to 50 with zeros, which end the name and leave Secret empty.
  setup.driver.block.resize(Sample::Size);
  const auto text = [&](const char16_t* words) { return setup.driver.Id(decorate(words)); };
  const auto ask = [&](uint16_t offset, const char16_t* prompt) {
    return setup.Ask(offset, decorate(prompt), decorate(u"Some help."));
  };
  return setup.FormSet().With(
      Form(1, text(u"First"))
          .With(Subtitle(text(u"Hidden")),
                OneOf(ask(Sample::Speed, u"Speed"))
                    .With(Option(text(u"Slow"), 0), Option(text(u"Medium"), 1),
                          Option(text(u"Fast"), 2, EFI_IFR_OPTION_DEFAULT)),
                CheckBox(ask(Sample::Wake, u"Wake")),
                Numeric(ask(Sample::Limit, u"Limit"), {.minimum = 100, .maximum = 200, .step = 50}),
                Numeric(ask(Sample::Mask, u"Mask"), {.display = EFI_IFR_DISPLAY_UINT_HEX}),
                OrderedList(ask(Sample::Order, u"Order"), 3)
                    .With(Option(text(u"Disk"), 1), Option(text(u"USB"), 2),
                          Option(text(u"Network"), 3)),
                Goto({text(u"More"), setup.driver.Id(u" "), 100}, 2)),
      Form(2, text(u"Second"))
          .With(Text(text(u"A remark"), text(u"With its help.")),
                Text(text(u"Version"), 0, text(u"1.0")), Date(ask(Sample::Date, u"Date")),
                Time(ask(Sample::Time, u"Time")), StringField(ask(Sample::Name, u"Name"), 0, 10),
                Password(ask(Sample::Secret, u"Secret"), 0, 8)));
}

}  // namespace qyx::test
