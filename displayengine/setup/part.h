// Filling in the named controls of a template:
//
//   Part{*this, u"help"}.SetText(statement.help).Show();
//
// A control may be missing, from the template or for lack of memory. Nothing is done to it then.
#pragma once

#include "displayengine/toolkit/controls/control.h"
#include "platform/runtime/print.h"

struct EFI_IMAGE_INPUT;

namespace qyx::canvas {

class Part {
 public:
  Part(const Control& root, StringView name) : control_(root.FindChild(name)) {}

  explicit operator bool() const { return control_ != nullptr; }
  Control* operator->() const { return control_; }
  Control* Get() const { return control_; }

  const Part& Set(StringView attribute, StringView value) const;
  // An attribute list of our own. Text from a form never goes this way.
  const Part& Apply(StringView attributes) const;

  const Part& SetText(StringView text) const { return Set(u"text", text); }
  const Part& SetText(const char16_t* text) const { return SetText(ViewOf(text)); }
  const Part& Print(StringView format, const auto&... arguments) const {
    const Result<String> text = Format(format, arguments...);
    return text ? SetText(*text) : *this;
  }

  // The control shows the engine's own copy. Null changes nothing.
  const Part& SetImage(const EFI_IMAGE_INPUT* image) const;

  const Part& SetWidth(int32_t width) const;
  const Part& SetHeight(int32_t height) const;
  const Part& SetVisible(bool visible) const;
  const Part& Show() const { return SetVisible(true); }
  const Part& Hide() const { return SetVisible(false); }
  void Focus() const;

 private:
  Control* control_;
};

void HideParts(const Control& root, std::initializer_list<StringView> names);

// Lets the pointer pass through an item and all in it but switches, to the list that the item lies
// in.
void LetPointerThrough(Control& item);

// Fills the part "help" of a menu that has no hot-key bar.
void ShowSelectionHint(const Control& menu);

}  // namespace qyx::canvas
