// The syntax of markup, a small subset of XML, and of bare attribute lists. Nothing is copied or
// allocated: names and values are views into the text, and escapes stay in them.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/runtime/string.h"

namespace qyx::canvas {

inline constexpr size_t MaxMarkupDepth = 64;
inline constexpr size_t MaxMarkupAttributes = 127;

struct NameAndValue {
  StringView name;
  StringView value;
};

// Reads the attributes of a start tag one by one, in document order.
class TagAttributes {
 public:
  explicit TagAttributes(StringView text) : rest_(text) {}

  std::optional<NameAndValue> Next();

  // Whether the attributes are followed by a "/". It reads on from the attribute that Next would
  // give, so the ones already read are not scanned again.
  bool ClosesElement() const;

 private:
  StringView rest_;
  size_t count_ = 0;
};

class MarkupHandler {
 public:
  // The handler reads as many of the attributes as it wants; the parser then looks past the rest
  // for the "/" of an element that closes itself.
  virtual void OnStartElement(StringView name, TagAttributes& attributes) = 0;
  virtual void OnEndElement(StringView name) = 0;
  virtual void OnText(StringView /*text*/) {}

 protected:
  ~MarkupHandler() = default;
};

// Skips comments, declarations, end tags that do not match and elements that are nested too deep.
// False when the text ends inside a tag.
bool ParseMarkup(StringView text, MarkupHandler& handler);

// Reads "name='value' name='value'". The first malformed pair ends the list.
class AttributeList {
 public:
  explicit AttributeList(StringView text) : rest_(text) {}

  std::optional<NameAndValue> Next();

 private:
  StringView rest_;
};

}  // namespace qyx::canvas
