#include "platform/runtime/print.h"

#include <algorithm>
#include <iterator>

namespace qyx {
namespace {

using Kind = FormatArgument::Kind;

struct Conversion {
  bool alignLeft = false;
  bool padWithZeros = false;
  size_t width = 0;
  std::optional<size_t> precision;
};

// Text of either width, as the printer reads it: both widths share one engine, so that an image
// that formats ASCII and UCS-2 carries its code once.
class Characters {
 public:
  Characters(AsciiView text) : data_(text.data()), size_(text.size()), wide_(false) {}
  Characters(StringView text) : data_(text.data()), size_(text.size()), wide_(true) {}
  Characters(const void* data, size_t size, bool wide) : data_(data), size_(size), wide_(wide) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool wide() const { return wide_; }
  // ASCII text is read as bytes, so that its upper half widens to Latin-1.
  char16_t operator[](size_t index) const {
    return wide_ ? static_cast<const char16_t*>(data_)[index]
                 : static_cast<const uint8_t*>(data_)[index];
  }
  Characters Skip(size_t count) const {
    count = std::min(count, size_);
    return {static_cast<const uint8_t*>(data_) + (wide_ ? 2 * count : count), size_ - count, wide_};
  }
  Characters First(size_t count) const { return {data_, std::min(count, size_), wide_}; }

 private:
  const void* data_;
  size_t size_;
  bool wide_;
};

class Printer {
 public:
  // `capacity` counts characters of the format's width.
  Printer(void* buffer, size_t capacity, Characters format,
          std::span<const FormatArgument> arguments)
      : buffer_(buffer), capacity_(capacity), format_(format), arguments_(arguments) {}

  size_t Run() {
    while (!format_.empty()) {
      if (!Accept('%') || StartsWith('%'))
        Put(NextCharacter());
      else
        PrintConversion();
    }
    if (capacity_ != 0)
      Store(std::min(length_, capacity_ - 1), 0);
    return length_;
  }

 private:
  // Formats may be translated strings, so a width must not be able to ask for any amount.
  static constexpr size_t LargestCount = 0xFFFF;

  bool StartsWith(char16_t expected) const { return !format_.empty() && format_[0] == expected; }

  char16_t NextCharacter() {
    if (format_.empty())
      return 0;
    const char16_t character = format_[0];
    format_ = format_.Skip(1);
    return character;
  }

  bool Accept(char16_t expected) { return StartsWith(expected) && NextCharacter() != 0; }

  const FormatArgument* NextArgument() {
    return usedArguments_ < arguments_.size() ? &arguments_[usedArguments_++] : nullptr;
  }

  size_t ReadCount() {
    if (Accept('*')) {
      const FormatArgument* count = NextArgument();
      return count != nullptr ? std::min<size_t>(count->number, LargestCount) : 0;
    }
    size_t count = 0;
    while (!format_.empty() && IsDigit(format_[0]))
      count = std::min<size_t>(count * 10 + (NextCharacter() - '0'), LargestCount);
    return count;
  }

  void PrintConversion() {
    Conversion conversion;
    conversion.alignLeft = Accept('-');
    conversion.padWithZeros = Accept('0');
    conversion.width = ReadCount();
    if (Accept('.'))
      conversion.precision = ReadCount();
    while (Accept('l') || Accept('L')) {
    }
    const char16_t letter = NextCharacter();
    const FormatArgument* argument = NextArgument();
    if (argument == nullptr || !PrintArgument(letter, *argument, conversion))
      Put('?');
  }

  bool PrintArgument(char16_t letter, const FormatArgument& argument,
                     const Conversion& conversion) {
    if (argument.kind == Kind::Number)
      return PrintNumber(letter, argument, conversion);
    if (argument.kind == Kind::Guid && letter == 'g') {
      PutGuid(*static_cast<const EFI_GUID*>(argument.data));
      return true;
    }
    if (argument.kind == Kind::Guid || (letter != 'a' && letter != 's' && letter != 'S'))
      return false;
    PutText({argument.data, argument.number, argument.kind == Kind::Ucs2}, conversion);
    return true;
  }

  bool PrintNumber(char16_t letter, const FormatArgument& argument, Conversion conversion) {
    switch (letter) {
      case 'd':
        if (argument.isSigned && argument.signedNumber < 0) {
          PutNumber(0 - static_cast<uint64_t>(argument.signedNumber), 10, conversion, "-");
          return true;
        }
        [[fallthrough]];
      case 'u':
        PutNumber(argument.number, 10, conversion);
        return true;
      case 'X':
        conversion.padWithZeros = true;
        [[fallthrough]];
      case 'x':
        PutNumber(argument.number, 16, conversion);
        return true;
      case 'p':
        PutHex(argument.number, 16);
        return true;
      case 'c': {
        const auto character = static_cast<char16_t>(argument.number);
        PutText(StringView{&character, 1}, conversion);
        return true;
      }
      case 'r':
        if (const AsciiView name = StatusName(EFI_STATUS{argument.number}); !name.empty())
          PutText(name, conversion);
        else
          PutHex(argument.number, 16);
        return true;
      default:
        return false;
    }
  }

  // A UCS-2 character in an ASCII buffer keeps its low byte.
  void Store(size_t index, char16_t character) {
    if (format_.wide())
      static_cast<char16_t*>(buffer_)[index] = character;
    else
      static_cast<char*>(buffer_)[index] = static_cast<char>(character);
  }

  void Put(char16_t character) {
    if (length_ < capacity_)
      Store(length_, character);
    ++length_;
  }

  void Fill(char16_t character, size_t from, size_t to) {
    for (; from < to; ++from)
      Put(character);
  }

  void PutText(Characters text, const Conversion& conversion) {
    text = text.First(conversion.precision.value_or(text.size()));
    if (!conversion.alignLeft)
      Fill(' ', text.size(), conversion.width);
    for (size_t i = 0; i < text.size(); ++i)
      Put(text[i]);
    if (conversion.alignLeft)
      Fill(' ', text.size(), conversion.width);
  }

  void PutNumber(uint64_t value, unsigned base, const Conversion& conversion, AsciiView sign = "") {
    char digits[20];
    char* first = std::end(digits);
    do {
      *--first = "0123456789ABCDEF"[value % base];
      value /= base;
    } while (value != 0);
    const AsciiView text{first, std::end(digits)};

    size_t length = sign.size() + std::max(text.size(), conversion.precision.value_or(0));
    if (conversion.padWithZeros && !conversion.alignLeft)
      length = std::max(length, conversion.width);
    if (!conversion.alignLeft)
      Fill(' ', length, conversion.width);
    PutText(sign, {});
    Fill('0', sign.size() + text.size(), length);
    PutText(text, {});
    if (conversion.alignLeft)
      Fill(' ', length, conversion.width);
  }

  void PutHex(uint64_t value, size_t digits) { PutNumber(value, 16, {.precision = digits}); }

  void PutGuid(const EFI_GUID& guid) {
    PutHex(guid.Data1, 8);
    Put('-');
    PutHex(guid.Data2, 4);
    Put('-');
    PutHex(guid.Data3, 4);
    for (size_t i = 0; i < 8; ++i) {
      if (i == 0 || i == 2)
        Put('-');
      PutHex(guid.Data4[i], 2);
    }
  }

  void* buffer_;
  size_t capacity_;
  Characters format_;
  std::span<const FormatArgument> arguments_;
  size_t usedArguments_ = 0;
  size_t length_ = 0;
};

// Both in the order of the codes.
constexpr const char* WarningNames[] = {"Success",
                                        "Warning Unknown Glyph",
                                        "Warning Delete Failure",
                                        "Warning Write Failure",
                                        "Warning Buffer Too Small",
                                        "Warning Stale Data"};
constexpr const char* ErrorNames[] = {"",
                                      "Load Error",
                                      "Invalid Parameter",
                                      "Unsupported",
                                      "Bad Buffer Size",
                                      "Buffer Too Small",
                                      "Not Ready",
                                      "Device Error",
                                      "Write Protected",
                                      "Out of Resources",
                                      "Volume Corrupt",
                                      "Volume Full",
                                      "No Media",
                                      "Media changed",
                                      "Not Found",
                                      "Access Denied",
                                      "No Response",
                                      "No mapping",
                                      "Time out",
                                      "Not started",
                                      "Already started",
                                      "Aborted",
                                      "ICMP Error",
                                      "TFTP Error",
                                      "Protocol Error",
                                      "Incompatible Version",
                                      "Security Violation",
                                      "CRC Error",
                                      "End of Media",
                                      "",
                                      "",
                                      "End of File",
                                      "Invalid Language",
                                      "Compromised Data"};

}  // namespace

AsciiView StatusName(EFI_STATUS status) {
  const uint64_t code = std::to_underlying(status) & ~EFI_ERROR_BIT;
  if (Failed(status))
    return code < std::size(ErrorNames) ? ErrorNames[code] : "";
  return code < std::size(WarningNames) ? WarningNames[code] : "";
}

namespace detail {

template <typename Char>
size_t Print(std::span<Char> buffer, std::basic_string_view<Char> format,
             std::span<const FormatArgument> arguments) {
  return Printer{buffer.data(), buffer.size(), format, arguments}.Run();
}

template <typename Char>
Result<BasicString<Char>> PrintToPool(std::basic_string_view<Char> format,
                                      std::span<const FormatArgument> arguments) {
  BasicString<Char> text;
  TRY(text.Resize(Print<Char>({}, format, arguments)));
  Print<Char>({text.data(), text.size() + 1}, format, arguments);
  return text;
}

template size_t Print(std::span<char>, AsciiView, std::span<const FormatArgument>);
template size_t Print(std::span<char16_t>, StringView, std::span<const FormatArgument>);
template Result<AsciiString> PrintToPool(AsciiView, std::span<const FormatArgument>);
template Result<String> PrintToPool(StringView, std::span<const FormatArgument>);

}  // namespace detail
}  // namespace qyx
