#include "tests/support/expect.h"

#include <cstdio>

#include "platform/runtime/print.h"

void PrintTo(EFI_STATUS status, std::ostream* out) {
  char text[64];
  *out << qyx::FormatTo(text, "%r", status);
}

void PrintTo(const EFI_GUID& guid, std::ostream* out) {
  char text[64];
  *out << qyx::FormatTo(text, "%g", guid);
}

namespace qyx {

void PrintTo(const String& text, std::ostream* out) { *out << "u\"" << test::ToUtf8(text) << '"'; }

void board::PrintTo(const BusAccess& access, std::ostream* out) {
  constexpr const char* Spaces[] = {"port", "memory", "MSR"};
  *out << Spaces[std::to_underlying(access.space)] << access.width * 8 << std::hex << " 0x"
       << access.address << (access.IsWrite() ? " <- 0x" : " -> 0x") << access.value << std::dec;
}

namespace test {

void PrintTo(const StoredVariable& variable, std::ostream* out) {
  *out << ToUtf8(variable.name) << ' ' << testing::PrintToString(variable.guid) << ", attributes "
       << variable.attributes << ", " << testing::PrintToString(variable.data);
}

std::string ToUtf8(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    const int followers = unit < 0x80 ? 0 : unit < 0x800 ? 1 : 2;
    constexpr int Lead[] = {0x00, 0xC0, 0xE0};
    bytes += static_cast<char>(Lead[followers] | unit >> 6 * followers);
    for (int i = followers - 1; i >= 0; --i)
      bytes += static_cast<char>(0x80 | (unit >> 6 * i & 0x3F));
  }
  return bytes;
}

void HangForLackOfValue(EFI_STATUS status, std::source_location where) {
  Hang(std::string{where.file_name()} + ":" + std::to_string(where.line()) + ": no value, but " +
       testing::PrintToString(status));
}

}  // namespace test
}  // namespace qyx
