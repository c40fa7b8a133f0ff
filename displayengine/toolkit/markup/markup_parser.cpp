#include "displayengine/toolkit/markup/markup_parser.h"

#include <algorithm>
#include <array>
#include <utility>

#include "displayengine/toolkit/markup/number_parsing.h"

namespace qyx::canvas {
namespace {

constexpr StringView Blanks = u" \t";

// The scans below go through the text with the standard algorithms rather than by index: each
// look at a character by index is checked against the length, and a fuzzing build traces every
// such comparison.
constexpr bool IsQuote(char16_t character) { return character == u'\'' || character == u'"'; }

// The rest of the text from `from` on.
StringView From(StringView text, StringView::const_iterator from) { return {from, text.end()}; }

// Takes the characters before white space or `terminator` off the front of the text.
StringView TakeName(StringView& text, char16_t terminator) {
  const auto end = std::find_if(text.begin(), text.end(), [terminator](char16_t character) {
    return IsWhiteSpace(character) || character == terminator;
  });
  const StringView name{text.begin(), end};
  text = From(text, end);
  return name;
}

// Takes a quoted value off the front of the text, which starts with the opening quote.
std::optional<StringView> TakeQuoted(StringView& text) {
  const char16_t quote = text.front();
  for (auto end = std::find(text.begin() + 1, text.end(), quote); end != text.end();
       end = std::find(end + 1, text.end(), quote)) {
    if (end[-1] != u'\\') {
      const StringView value{text.begin() + 1, end};
      text = From(text, end + 1);
      return value;
    }
  }
  return std::nullopt;
}

// Takes a tag off the front of the text, which starts after the "<".
std::optional<StringView> TakeTag(StringView& text) {
  StringView rest = text;
  for (;;) {
    const auto stop = std::find_if(rest.begin(), rest.end(), [](char16_t character) {
      return character == u'>' || IsQuote(character);
    });
    if (stop == rest.end())
      return std::nullopt;
    rest = From(rest, stop);
    if (*stop == u'>')
      break;
    if (!TakeQuoted(rest))
      return std::nullopt;
  }
  const StringView tag = text.substr(0, text.size() - rest.size());
  text = rest.substr(1);
  return tag;
}

std::optional<NameAndValue> TakeTagAttribute(StringView& text) {
  text = SkipWhiteSpace(text);
  if (text.empty() || text.starts_with(u'/'))
    return std::nullopt;

  const StringView name = TakeName(text, u'=');
  text = From(text, std::find_if(text.begin(), text.end(), IsQuote));
  const std::optional<StringView> value = text.empty() ? std::nullopt : TakeQuoted(text);
  if (!value) {
    text = {};
    return std::nullopt;
  }
  return NameAndValue{name, *value};
}

// Matches start and end tags, and reports the elements.
class TagParser {
 public:
  explicit TagParser(MarkupHandler& handler) : handler_(handler) {}

  void Parse(StringView tag) {
    tag = SkipWhiteSpace(tag);
    const bool isEndTag = tag.starts_with(u'/');
    if (isEndTag)
      tag.remove_prefix(1);
    if (tag.empty() || tag.starts_with(u'!') || tag.starts_with(u'?'))
      return;

    const StringView name = TakeName(tag, u'/');
    if (isEndTag)
      Close(name);
    else
      Open(name, TagAttributes{tag});
  }

 private:
  void Open(StringView name, TagAttributes attributes) {
    if (depth_ == open_.size())
      return;
    open_[depth_++] = name;
    handler_.OnStartElement(name, attributes);
    if (attributes.ClosesElement())
      Close(name);
  }

  void Close(StringView name) {
    if (depth_ == 0 || open_[depth_ - 1] != name)
      return;
    --depth_;
    handler_.OnEndElement(name);
  }

  MarkupHandler& handler_;
  std::array<StringView, MaxMarkupDepth> open_;
  size_t depth_ = 0;
};

}  // namespace

std::optional<NameAndValue> TagAttributes::Next() {
  if (count_ == MaxMarkupAttributes)
    return std::nullopt;
  ++count_;
  return TakeTagAttribute(rest_);
}

bool TagAttributes::ClosesElement() const {
  StringView rest = rest_;
  while (TakeTagAttribute(rest)) {
  }
  return rest.starts_with(u'/');
}

bool ParseMarkup(StringView text, MarkupHandler& handler) {
  TagParser parser{handler};
  for (auto start = std::find(text.begin(), text.end(), u'<'); start != text.end();
       start = std::find(text.begin(), text.end(), u'<')) {
    if (const StringView run = SkipWhiteSpace({text.begin(), start}); !run.empty())
      handler.OnText(run);
    text = From(text, start + 1);

    const std::optional<StringView> tag = TakeTag(text);
    if (!tag)
      return false;
    parser.Parse(*tag);
  }
  return true;
}

std::optional<NameAndValue> AttributeList::Next() {
  // Only a well-formed pair with a blank after it puts the rest back.
  StringView text = std::exchange(rest_, {});
  text.remove_prefix(std::min(text.find_first_not_of(Blanks), text.size()));

  const size_t equals = text.find(u'=');
  if (equals == StringView::npos)
    return std::nullopt;
  const StringView name = text.substr(0, equals);
  text.remove_prefix(equals + 1);
  if (text.empty() || !IsQuote(text.front()))
    return std::nullopt;

  const std::optional<StringView> value = TakeQuoted(text);
  if (!value)
    return std::nullopt;
  if (!text.empty() && Blanks.contains(text.front()))
    rest_ = text;
  return NameAndValue{name, *value};
}

}  // namespace qyx::canvas
