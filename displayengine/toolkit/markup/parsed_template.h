// A built-in template, parsed once for the many controls that load it.
#pragma once

#include <string_view>

#include "displayengine/toolkit/markup/markup_parser.h"
#include "platform/runtime/string.h"
#include "platform/runtime/vector.h"

namespace qyx::canvas {

// What a parse of the template reported, in its order: each element with the attributes that
// TagAttributes::Next gives, and each end. Names and values are views into `text`, which nothing
// writes once it is parsed, so no load can change what the next one gets.
struct ParsedTemplate {
  struct Step {
    bool isEnd;
    StringView name;
    size_t firstAttribute;
    size_t attributeCount;
  };

  std::string_view source;  // The template's text where the image keeps it; null while unused.
  String text;
  Vector<Step> steps;
  Vector<NameAndValue> attributes;
};

}  // namespace qyx::canvas
