// A name and a value on their way to a control, and the ways to read the value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "displayengine/toolkit/markup/number_parsing.h"
#include "include/window_manager.h"
#include "platform/runtime/bits.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

// Lengths in attributes are cut to this, so that no sum of a few of them can overflow.
inline constexpr int32_t MaxAttributeLength = INT16_MAX;

struct Attribute {
  enum class Origin : uint8_t { Code, Markup };

  StringView name;
  StringView value;
  Origin origin;

  // Names and words are compared with `u"..."sv`, whose length the compiler gives: a bare literal
  // is measured afresh at every comparison wherever the compiler does not fold that. Each file
  // that compares them brings in the literals itself, so that this header gives them to nobody.
  bool IsTrue() const {
    using namespace std::string_view_literals;
    return value == u"true"sv;
  }
  Color AsColor() const;

  // The number that the value starts with, or 0.
  int32_t AsNumber() const { return ParseLong(value, 10).value; }
  int32_t AsLength() const { return AsLengths<1>()[0]; }

  // The whole value as a number, or 0.
  uint64_t AsUnsigned() const { return ParseUnsigned(value, 10).ValueOr(0); }
  int32_t AsUnsignedLength() const {
    return static_cast<int32_t>(std::min<uint64_t>(AsUnsigned(), MaxAttributeLength));
  }

  // Numbers with any one character between them. Those that are missing are 0.
  template <size_t Count>
  std::array<int32_t, Count> AsLengths() const {
    std::array<int32_t, Count> lengths{};
    ReadLengths(lengths);
    return lengths;
  }

  // What a "0x%p" text points to. Always null for a value from markup or an attribute list: only
  // code that calls SetAttribute itself can vouch for an address.
  template <typename T>
  const T* AsAddress() const {
    return origin == Origin::Code ? PointerTo<T>(ParseUnsigned(value, 16).ValueOr(0)) : nullptr;
  }

 private:
  void ReadLengths(std::span<int32_t> lengths) const;
};

// A class's attribute names, each beside the case of its switch that handles it. A name is
// compared only with those of its own length, where a chain of tests compares it with every name
// before its own.
template <typename Id>
struct AttributeName {
  StringView name;
  Id id;
};

// Not constexpr: a call stops the compiler.
void NameLongerThanLongestName();

template <typename Id, size_t Count>
class AttributeNames {
  // A row is kept in a byte.
  static_assert(Count <= UINT8_MAX);

 public:
  static constexpr size_t LongestName = 31;

  // The names in order of their length.
  consteval explicit AttributeNames(const AttributeName<Id> (&names)[Count]) {
    size_t row = 0;
    for (size_t length = 0; length <= LongestName; ++length) {
      starts_[length] = static_cast<uint8_t>(row);
      for (const AttributeName<Id>& name : names) {
        if (name.name.size() == length)
          names_[row++] = name;
      }
    }
    starts_[LongestName + 1] = static_cast<uint8_t>(row);
    if (row != Count)
      NameLongerThanLongestName();
  }

  std::optional<Id> Find(StringView name) const {
    if (name.size() > LongestName)
      return std::nullopt;
    // The lengths are equal, so the bytes tell: one memcmp compares them, where a loop over the
    // characters would be a traced comparison for each in a fuzzing build.
    const size_t bytes = name.size() * sizeof(char16_t);
    for (size_t row = starts_[name.size()]; row < starts_[name.size() + 1]; ++row) {
      // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): the length goes with them.
      if (__builtin_memcmp(names_[row].name.data(), name.data(), bytes) == 0)
        return names_[row].id;
    }
    return std::nullopt;
  }

 private:
  std::array<AttributeName<Id>, Count> names_{};
  std::array<uint8_t, LongestName + 2> starts_{};
};

// What a control asks for once it has looked at an attribute.
enum class AttributeEffect : uint8_t {
  Unknown,  // Not one of its attributes.
  None,
  Repaint,
  Layout,  // Repaints too.
};

// Stores a value and answers the effect, or None when the field held that value already.
template <typename T>
AttributeEffect Update(T& field, const std::type_identity_t<T>& value, AttributeEffect effect) {
  if (field == value)
    return AttributeEffect::None;
  field = value;
  return effect;
}

// Without memory the old text stays.
AttributeEffect UpdateText(String& field, StringView value, AttributeEffect effect);

}  // namespace qyx::canvas
