#include "displayengine/values/string_arrays.h"

#include "platform/runtime/print.h"

namespace qyx::canvas {

size_t CountStrings(const char16_t* const* strings) {
  size_t count = 0;
  while (strings != nullptr && strings[count] != nullptr)
    ++count;
  return count;
}

Result<Vector<String>> CopyStringArray(std::span<const char16_t* const> strings) {
  Vector<String> copies;
  TRY(copies.Reserve(strings.size()));
  for (const char16_t* text : strings)
    TRY(copies.Append(text != nullptr ? TRY(String::From(text)) : String{}));
  return copies;
}

Result<String> JoinLines(std::span<const String> lines) {
  String text;
  for (const String& line : lines) {
    if (&line != lines.data())
      TRY(text.Append(u'\n'));
    TRY(text.Append(line));
  }
  return text;
}

Result<Vector<String>> NumberStrings(int32_t first, int32_t last, StringView format) {
  Vector<String> strings;
  for (int64_t number = first; number <= last; ++number)
    TRY(strings.Append(TRY(Format(format, number))));
  return strings;
}

}  // namespace qyx::canvas
