#include "displayengine/toolkit/markup/markup_loader.h"

#include <array>

#include "displayengine/toolkit/markup/markup_parser.h"

namespace qyx::canvas {
namespace {

void ApplyAll(Control& control, auto&& attributes) {
  while (const std::optional<NameAndValue> attribute = attributes.Next())
    control.SetAttribute(attribute->name, attribute->value, Attribute::Origin::Markup);
}

class Loader final : public MarkupHandler {
 public:
  explicit Loader(Control& root) : parents_{&root} {}

  Control* FirstControl() const { return first_; }

  void OnStartElement(StringView name, TagAttributes& attributes) override {
    Control& parent = *parents_[depth_];
    Control* control = AppendControl(name, parent);
    parents_[++depth_] = control != nullptr ? control : &parent;
    if (control == nullptr)
      return;
    if (first_ == nullptr)
      first_ = control;
    ApplyAll(*control, attributes);
  }

  void OnEndElement(StringView /*name*/) override { --depth_; }

 private:
  // The root, then for each open element the control that takes its children.
  std::array<Control*, MaxMarkupDepth + 1> parents_;
  size_t depth_ = 0;
  Control* first_ = nullptr;
};

}  // namespace

Control* LoadMarkup(StringView markup, Control& root) {
  Loader loader{root};
  ParseMarkup(markup, loader);
  return loader.FirstControl();
}

Control* LoadMarkup(Template markup, Control& root) {
  const Result<String> text = Widen(markup);
  return text ? LoadMarkup(*text, root) : nullptr;
}

void ApplyAttributeList(Control* control, StringView list) {
  if (control != nullptr)
    ApplyAll(*control, AttributeList{list});
}

}  // namespace qyx::canvas
