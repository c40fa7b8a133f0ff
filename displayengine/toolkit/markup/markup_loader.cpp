#include "displayengine/toolkit/markup/markup_loader.h"

#include <algorithm>
#include <array>
#include <span>

#include "displayengine/toolkit/markup/markup_parser.h"
#include "displayengine/toolkit/toolkit.h"

namespace qyx::canvas {
namespace {

void ApplyAll(Control& control, auto&& attributes) {
  while (const std::optional<NameAndValue> attribute = attributes.Next())
    control.SetAttribute(attribute->name, attribute->value, Attribute::Origin::Markup);
}

// Makes the controls of the elements as they open and close.
class Builder {
 public:
  explicit Builder(Control& root) : parents_{&root} {}

  Control* FirstControl() const { return first_; }

  void Open(StringView name, auto&& attributes) {
    Control& parent = *parents_[depth_];
    Control* control = AppendControl(name, parent);
    parents_[++depth_] = control != nullptr ? control : &parent;
    if (control == nullptr)
      return;
    if (first_ == nullptr)
      first_ = control;
    ApplyAll(*control, attributes);
  }

  void Close() { --depth_; }

 private:
  // The root, then for each open element the control that takes its children.
  std::array<Control*, MaxMarkupDepth + 1> parents_;
  size_t depth_ = 0;
  Control* first_ = nullptr;
};

class Loader final : public MarkupHandler {
 public:
  explicit Loader(Control& root) : builder_{root} {}

  Control* FirstControl() const { return builder_.FirstControl(); }

  void OnStartElement(StringView name, TagAttributes& attributes) override {
    builder_.Open(name, attributes);
  }

  void OnEndElement(StringView /*name*/) override { builder_.Close(); }

 private:
  Builder builder_;
};

// Writes down what the parse reports. A failed append marks the parse incomplete, and it is not
// kept.
class Recorder final : public MarkupHandler {
 public:
  explicit Recorder(ParsedTemplate& parsed) : parsed_(parsed) {}

  bool Complete() const { return complete_; }

  void OnStartElement(StringView name, TagAttributes& attributes) override {
    const size_t first = parsed_.attributes.size();
    while (const std::optional<NameAndValue> attribute = attributes.Next())
      Keep(parsed_.attributes.Append(*attribute));
    Keep(parsed_.steps.Append({.isEnd = false,
                               .name = name,
                               .firstAttribute = first,
                               .attributeCount = parsed_.attributes.size() - first}));
  }

  void OnEndElement(StringView name) override {
    Keep(parsed_.steps.Append(
        {.isEnd = true, .name = name, .firstAttribute = 0, .attributeCount = 0}));
  }

 private:
  void Keep(EFI_STATUS status) { complete_ = complete_ && Succeeded(status); }

  ParsedTemplate& parsed_;
  bool complete_ = true;
};

// Hands out the attributes of one step as TagAttributes would.
class KeptAttributes {
 public:
  explicit KeptAttributes(std::span<const NameAndValue> attributes) : rest_(attributes) {}

  std::optional<NameAndValue> Next() {
    if (rest_.empty())
      return std::nullopt;
    const NameAndValue attribute = rest_.front();
    rest_ = rest_.subspan(1);
    return attribute;
  }

 private:
  std::span<const NameAndValue> rest_;
};

Control* LoadParsed(const ParsedTemplate& parsed, Control& root) {
  Builder builder{root};
  for (const ParsedTemplate::Step& step : parsed.steps) {
    if (step.isEnd)
      builder.Close();
    else
      builder.Open(step.name, KeptAttributes{std::span{parsed.attributes}.subspan(
                                  step.firstAttribute, step.attributeCount)});
  }
  return builder.FirstControl();
}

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

Control* LoadBuiltInMarkup(Template markup, Control& root) {
  auto& templates = Toolkit().templates;
  // A template is the same text wherever it is used, though each file may have its own copy.
  const auto kept = std::ranges::find_if(templates, [markup](const ParsedTemplate& parsed) {
    return parsed.source.data() != nullptr && parsed.source.size() == markup.size() &&
           (parsed.source.data() == markup.data() || parsed.source == markup);
  });
  if (kept != templates.end())
    return LoadParsed(*kept, root);

  Result<String> text = Widen(markup);
  if (!text)
    return nullptr;
  // Without room or memory to keep the parse, the text is loaded as LoadMarkup loads it.
  const auto free = std::ranges::find_if(
      templates, [](const ParsedTemplate& parsed) { return parsed.source.data() == nullptr; });
  if (free == templates.end())
    return LoadMarkup(*text, root);
  ParsedTemplate parsed{.source = markup, .text = *std::move(text)};
  // Room for what the toolkit's templates report: each "<" opens an element, ends one, or both,
  // and each of their attributes is written with its "=". A text with more only grows a list, as
  // the steps' views point into `text`.
  if (Failed(parsed.steps.Reserve(2 * std::ranges::count(markup, '<'))) ||
      Failed(parsed.attributes.Reserve(std::ranges::count(markup, '='))))
    return LoadMarkup(parsed.text, root);
  Recorder recorder{parsed};
  ParseMarkup(parsed.text, recorder);
  if (!recorder.Complete())
    return LoadMarkup(parsed.text, root);
  *free = std::move(parsed);
  return LoadParsed(*free, root);
}

void ApplyAttributeList(Control* control, StringView list) {
  if (control != nullptr)
    ApplyAll(*control, AttributeList{list});
}

}  // namespace qyx::canvas
