// Takes UEFI configuration strings apart, and converts the values in them.
#pragma once

#include <optional>

#include "formbrowser/model/hash_index.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {

// "&OFFSET=..&WIDTH=..[&VALUE=..]" of a block, or "&name[=..]" of a name/value storage.
struct ConfigElement {
  // Whether both name the same bytes or the same value.
  bool SameItem(const ConfigElement& other) const {
    return name == other.name && offset == other.offset && width == other.width;
  }
  uint32_t Hash() const;
  // Without the value.
  EFI_STATUS AppendTo(String& request) const;
  // How many characters AppendTo adds.
  size_t Length() const;

  StringView name;  // empty for a block
  uint64_t offset = 0;
  uint64_t width = 0;
  std::optional<StringView> value;
};

enum class ElementKind : uint8_t { Block, Named };

// Reads the elements behind the header, if the text has one, up to the next header. What is no
// element is passed over.
class ConfigElementReader {
 public:
  ConfigElementReader(StringView text, ElementKind kind);
  std::optional<ConfigElement> Next();

 private:
  struct Field {
    StringView key;
    std::optional<StringView> value;
  };

  Field TakeField();
  std::optional<StringView> TakeValueOf(StringView key);

  StringView rest_;
  ElementKind kind_;
};

// Elements by what they name. They are views into the texts that they came from.
class ElementSet {
 public:
  static Result<ElementSet> Of(ConfigElementReader reader);

  const ConfigElement* Find(const ConfigElement& element) const;
  // Whether it is new.
  Result<bool> Add(const ConfigElement& element);

 private:
  Vector<ConfigElement> elements_;
  HashIndex index_;
};

// The digits of a number in upper case, without leading zeros but at least `least` of them (up to
// sixteen), as "%0*X" prints them. The view lasts until the next call.
class HexDigits {
 public:
  StringView Of(uint64_t number, size_t least = 1);

 private:
  char16_t digits_[2 * sizeof(uint64_t)];
};

// The texts one after the other, in a string of just their length.
Result<String> Concatenate(std::span<const StringView> texts);

// A number of any width: two digits a byte, the most significant first. `bytes` is little-endian.
// Both parsers zero what the digits do not fill, and write nothing when they fail.
inline EFI_STATUS AppendHexNumber(String& text, ByteSpan bytes) {
  return AppendConfigHex(text, bytes, bytes.size());
}
EFI_STATUS ParseHexNumber(StringView digits, MutableByteSpan bytes);

// A text spelt by AppendConfigText.
EFI_STATUS ParseHexText(StringView digits, MutableByteSpan bytes);

}  // namespace qyx::browser
