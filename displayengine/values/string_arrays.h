// Arrays of strings, as the browser hands them over and as controls keep them.
#pragma once

#include <span>

#include "platform/runtime/string.h"

namespace qyx::canvas {

// The entries before the null that ends the array.
size_t CountStrings(const char16_t* const* strings);

// A null entry becomes a string whose data() is null, unlike that of a copy of "".
Result<Vector<String>> CopyStringArray(std::span<const char16_t* const> strings);

// With a line feed between them.
Result<String> JoinLines(std::span<const String> lines);

// The numbers from `first` to `last`, each printed with the format.
Result<Vector<String>> NumberStrings(int32_t first, int32_t last, StringView format);

}  // namespace qyx::canvas
