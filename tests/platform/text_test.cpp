// Strings, parsing and formatting.
#include "platform/runtime/hii.h"
#include "platform/runtime/print.h"
#include "platform/runtime/string.h"
#include "tests/support/expect.h"

namespace qyx {
namespace {

using test::Must;
using TextTest = test::BedTest;

constexpr EFI_GUID SomeGuid = "0b7c41d2-03e5-4f08-a6d4-01c3e9f25a16"_guid;

std::string Printed(AsciiView format, const auto&... arguments) {
  return std::string{Must(Format(format, arguments...)).View()};
}

TEST_F(TextTest, FormatsNumbers) {
  // INT64_MIN has no positive counterpart of its own type, so its digits cannot come from simply
  // negating it.
  EXPECT_EQ(Printed("%d %d %u", -12, INT64_MIN, UINT64_MAX),
            "-12 -9223372036854775808 18446744073709551615");
  // The int -1 prints as eight digits and not sixteen, while the wider value keeps its ninth
  // digit.
  EXPECT_EQ(Printed("%x %04x %4X %lx %x", 0xab, 0xab, 0xab, 0x1'0000'0000, -1),
            "AB 00AB 00AB 100000000 FFFFFFFF");
  // Zeros go between the sign and the digits, and the sign counts towards the width. The star
  // takes its width, 3, from the arguments, and a number longer than its width is not cut.
  EXPECT_EQ(Printed("[%5d][%-5d][%05d][%*d][%2d]", -7, -7, -7, 3, 7, 12345),
            "[   -7][-7   ][-0007][  7][12345]");
}

TEST_F(TextTest, FormatsTextGuidsAndStatuses) {
  EXPECT_EQ(Printed("%a|%s|%-4a|%4s|%.2a|%c|%%", "ab", u"cd", "e", u"f", "ghi", u'j'),
            "ab|cd|e   |   f|gh|j|%");
  EXPECT_EQ(Printed("%g", SomeGuid), "0B7C41D2-03E5-4F08-A6D4-01C3E9F25A16");
  EXPECT_EQ(Printed("%r, %r, %r", EFI_SUCCESS, EFI_NOT_FOUND, EFI_COMPROMISED_DATA),
            "Success, Not Found, Compromised Data");
  EXPECT_EQ(Must(Format(u"%s", u"设置")), u"设置");
}

TEST_F(TextTest, AFormatThatDoesNotSuitItsArgumentsIsHarmless) {
  // Three arguments of the wrong type, a specifier with no argument left and a lone percent sign
  // at the end each print one question mark.
  EXPECT_EQ(Printed("%s %d %g %d %", 1, "a", 2), "? ? ? ? ?");
  EXPECT_LE(Printed("%99999999999999999999d", 1).size(), 0xFFFFu);
}

// Both widths run through one engine, so a UCS-2 format must read and write whole characters.
TEST_F(TextTest, BothWidthsFormatAlike) {
  EXPECT_EQ(Must(Format(u"%d|%-4a|%4s|%.1s|%05X|%g|%r|%c|%%", -3, "ab", u"c", u"de", 0x1f, SomeGuid,
                        EFI_NOT_FOUND, u'ж')),
            u"-3|ab  |   c|d|0001F|0B7C41D2-03E5-4F08-A6D4-01C3E9F25A16|Not Found|ж|%");
  // ASCII widens as Latin-1; UCS-2 in an ASCII text keeps its low byte.
  EXPECT_EQ(Must(Format(u"%a", "\xe9")), u"é");
  EXPECT_EQ(Printed("%s", u"\u0141"), "\x41");
  // Room for three characters and the terminator.
  char16_t wide[4];
  EXPECT_EQ(FormatTo(wide, u"%s", u"设置设置"), u"设置设");
  EXPECT_EQ(wide[3], u'\0');
}

TEST_F(TextTest, FormatToCutsAndTerminates) {
  char buffer[4];
  EXPECT_EQ(FormatTo(buffer, "%d", 123456), "123");
  EXPECT_EQ(buffer[3], '\0');
  // An empty buffer has no room even for the terminator, so nothing may be written.
  EXPECT_EQ(FormatTo(std::span<char>{}, "abc"), "");
}

TEST_F(TextTest, StringStaysTerminatedThroughEdits) {
  const test::LeakCheck leaks;
  String text;
  EXPECT_EQ(text.CString()[0], u'\0');
  ASSERT_OK(text.Append(u"held"));
  // Splits "held" after "hel", and the old "d" ends up behind the new text.
  ASSERT_OK(text.Insert(3, u"lo worl"));
  EXPECT_EQ(ViewOf(text.CString()), u"hello world");
  text.Remove(0, 6);
  text.Truncate(3);
  EXPECT_EQ(ViewOf(text.CString()), u"wor");
  // Three characters and the terminator, two bytes each.
  EXPECT_EQ(text.SizeInBytes(), 8u);
}

TEST_F(TextTest, StringIsUnchangedByAFailure) {
  String text = Must(String::From(u"abc"));
  // The size in bytes would overflow, so this has to fail before memory is asked for.
  EXPECT_EQ(text.Resize(SIZE_MAX), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(text.Reserve(SIZE_MAX), EFI_OUT_OF_RESOURCES);
  bed.memory.FailAllAllocations();
  EXPECT_EQ(text.Insert(1, u"more than fits"), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(text.Assign(u"other"), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(text, u"abc");
}

TEST_F(TextTest, ParsesNumbersAndGuids) {
  EXPECT_EQ(ParseDecimal(u" 120px"), 120u);
  EXPECT_EQ(ParseDecimal("1a"), 1u);
  // One more than UINT64_MAX, which stays at the maximum and does not wrap to 0.
  EXPECT_EQ(ParseDecimal("18446744073709551616"), UINT64_MAX);
  EXPECT_EQ(ParseHex("0XfF&"), 0xFFu);
  // The low byte of U+0131 is the digit '1', so a parser that narrowed the character would return
  // 1.
  EXPECT_EQ(ParseHex(u"\u0131"), 0u);
  EXPECT_EQ(Must(ParseGuid(u"0B7C41D2-03e5-4f08-a6d4-01c3e9f25a16&")), SomeGuid);
  // One digit short, an 'x' among the digits, and a digit where the first dash belongs.
  for (const AsciiView bad :
       {"0b7c41d2-03e5-4f08-a6d4-01c3e9f25a1", "0x7c41d2-03e5-4f08-a6d4-01c3e9f25a16",
        "0b7c41d2003e5-4f08-a6d4-01c3e9f25a16"})
    EXPECT_STATUS(ParseGuid(bad), EFI_INVALID_PARAMETER) << bad;
}

// Drivers read the digits back as they take their storages' names and values apart.
TEST_F(TextTest, ConfigurationStringsSpellBytesInOrderAndNumbersMostSignificantFirst) {
  const test::LeakCheck leaks;
  // The GUID appears as its bytes lie in memory, so 0B7C41D2 becomes d2417c0b. The name takes four
  // digits per character, and a null handle gives an empty path.
  EXPECT_EQ(Must(MakeConfigHeader(SomeGuid, u"Ab", nullptr)),
            u"GUID=d2417c0be503084fa6d401c3e9f25a16&NAME=00410062&PATH=");
  const uint8_t bytes[] = {0x01, 0xAB, 0x2C, 0xF0};
  // With a width of 2, the bytes 01 AB are the little-endian number AB01 and are spelled that way.
  // The order of the numbers themselves stays.
  const struct {
    size_t width;
    StringView digits;
  } cases[] = {{1, u"&VALUE=01ab2cf0"}, {2, u"&VALUE=ab01f02c"}, {4, u"&VALUE=f02cab01"}};
  for (const auto& [width, digits] : cases) {
    String text = Must(String::From(u"&VALUE="));
    ASSERT_OK(AppendConfigHex(text, bytes, width));
    EXPECT_EQ(text.View(), digits) << width;
  }
  String text = Must(String::From(u"&VALUE="));
  bed.memory.FailAllAllocations();
  EXPECT_EQ(AppendConfigHex(text, bytes, 1), EFI_OUT_OF_RESOURCES);
  // With no bytes to add there is nothing to allocate, so this succeeds even now.
  EXPECT_EQ(AppendConfigHex(text, {}, 1), EFI_SUCCESS);
  EXPECT_EQ(text, u"&VALUE=");
}

}  // namespace
}  // namespace qyx
