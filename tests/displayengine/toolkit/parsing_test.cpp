// The syntax of markup, attribute lists and numbers.
#include <string>

#include "displayengine/toolkit/markup/attribute.h"
#include "displayengine/toolkit/markup/markup_parser.h"
#include "displayengine/toolkit/markup/number_parsing.h"
#include "tests/support/expect.h"

namespace qyx::canvas {
namespace {

using test::ToUtf8;

// Reads up to `most` attributes.
std::string Describe(auto&& attributes, size_t most = SIZE_MAX) {
  std::string text;
  for (size_t count = 0; count < most; ++count) {
    // Next gives nothing both at the end and at a malformed pair, so the text does not tell them
    // apart.
    const auto attribute = attributes.Next();
    if (!attribute)
      break;
    text += "[" + ToUtf8(attribute->name) + ":" + ToUtf8(attribute->value) + "]";
  }
  return text;
}

// An element reads "(name[attribute:value]children)", a text run "{text}", a failed scan "?". The
// handler reads up to `most` attributes of each element.
std::string Outline(StringView markup, size_t most = SIZE_MAX) {
  struct Recorder final : MarkupHandler {
    void OnStartElement(StringView name, TagAttributes& attributes) override {
      outline += "(" + ToUtf8(name) + Describe(attributes, most);
    }
    void OnEndElement(StringView) override { outline += ")"; }
    void OnText(StringView text) override { outline += "{" + ToUtf8(text) + "}"; }
    // A local class cannot use the parameters of its function, so the limit is copied here before
    // the parse starts.
    size_t most;
    std::string outline;
  } recorder;
  recorder.most = most;
  const bool complete = ParseMarkup(markup, recorder);
  return recorder.outline + (complete ? "" : "?");
}

TEST(Markup, ReportsElementsAndSkipsWhatIsMalformed) {
  // What is malformed is passed over without failing the scan. In the fourth case the slash
  // belongs to the malformed y, so a stays open, and the end tag of b closes nothing. Only the
  // last two, cut off inside a tag, fail. A backslash keeps a quote from ending the value but
  // stays in it.
  const std::pair<StringView, std::string> cases[] = {
      {u"<a><b/></a><c />", "(a(b))(c)"},
      {u"< a\tx='1'\n y = \"it's\"/>", "(a[x:1][y:it's])"},
      {u"<a x=\"q\\\">\" y='>'/>", "(a[x:q\\\">][y:>])"},
      {u"<a x='1' y/>", "(a[x:1]"},
      {u"<a></b>", "(a"},
      {u"</a><a></a></a>", "(a)"},
      {u"<?xml v='1'?><!-- note --><><a/>", "(a)"},
      {u"<a> \n one two <b/>  </a>", "(a{one two }(b))"},
      {u"<a/><b", "(a)?"},
      {u"<a x='1/>", "?"},
  };
  for (const auto& [markup, outline] : cases)
    EXPECT_EQ(Outline(markup), outline) << ToUtf8(markup);
}

// Whether an element closes itself does not depend on how far its handler read.
TEST(Markup, ClosesAnElementHoweverManyOfItsAttributesWereRead) {
  const std::pair<StringView, std::string> cases[] = {
      {u"<a x='1' y='2' /><b/>", "(a)(b)"}, {u"<a x='1' y='/'/><b/>", "(a)(b)"},
      {u"<a x='1' y/><b/>", "(a(b)"},       {u"<a x='1' / y='2'><b/>", "(a)(b)"},
      {u"<a x='1' y='2'><b/>", "(a(b)"},
  };
  for (const auto& [markup, elements] : cases) {
    // A handler that stops early leaves the rest of the tag to the parser, which must still find
    // the slash before y and pass over the one inside a value.
    for (const size_t most : {size_t{0}, size_t{1}, size_t{2}, SIZE_MAX}) {
      std::string outline;
      for (size_t depth = 0; const char c : Outline(markup, most)) {
        // Adding -1 wraps the unsigned depth round to one less. At the closing bracket depth is 0
        // again, so the bracket has to be excluded by name.
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth == 0 && c != ']')
          outline += c;
      }
      EXPECT_EQ(outline, elements) << ToUtf8(markup) << " read " << most;
    }
  }
}

TEST(Markup, LimitsAttributesAndDepth) {
  std::u16string wide = u"<a";
  for (size_t i = 0; i < MaxMarkupAttributes + 1; ++i)
    wide += u" x='1'";
  const std::string outline = Outline(wide + u"/>");
  // Attributes past the limit are dropped, but the element still starts and ends.
  EXPECT_EQ(std::ranges::count(outline, '['), 127);
  EXPECT_EQ(outline.back(), ')');

  std::u16string deep;
  for (size_t i = 0; i < MaxMarkupDepth; ++i)
    deep += u"<a>";
  // The b one level too deep is dropped together with its end tag, so the last tag closes the
  // innermost a.
  EXPECT_EQ(Outline(deep + u"<b></b></a>"), Outline(deep) + ")");
}

TEST(AttributeNames, FindExactlyTheirNames) {
  static constexpr AttributeName<int> Names[] = {
      {u"width", 1},
      {u"text", 2},
      {u"float", 3},
      {u"t", 4},
      {u"text-align", 5},
      {u"textcolor", 6},
      {u"background-image-style-of-31-ch", 7},
  };
  static constexpr AttributeNames Table{Names};
  for (const auto& [name, id] : Names)
    EXPECT_EQ(Table.Find(name), id) << ToUtf8(name);
  for (const StringView other : {u"", u"widt", u"widths", u"Width", u"texT", u"fload", u"x",
                                 u"text-alig", u"background-image-style-of-31-chx"})
    EXPECT_EQ(Table.Find(other), std::nullopt) << ToUtf8(other);
}

TEST(AttributeList, EndsAtTheFirstMalformedPair) {
  // Unlike in a tag, no blank may stand around the equals sign, and one must stand between pairs.
  // After the unquoted b the well-formed c is not reached either. An empty value is accepted.
  const std::pair<StringView, std::string> cases[] = {
      {u" a='1'  b=\"2\"\tc='' ", "[a:1][b:2][c:]"},
      {u"a='1'b='2'", "[a:1]"},
      {u"a = '1'", ""},
      {u"a='x\\'y' b=2 c='3'", "[a:x\\'y]"},
      {u"a='1' b='2", "[a:1]"},
      {u"a='1' b=", "[a:1]"},
  };
  for (const auto& [list, pairs] : cases)
    EXPECT_EQ(Describe(AttributeList{list}), pairs) << ToUtf8(list);
}

TEST(Numbers, ParseUnsignedTakesAllOrNothing) {
  // The prefix 0x beats base 10, but not base 8, as the last line shows. A number that is too
  // large fails instead of being clamped.
  EXPECT_EQ(*ParseUnsigned(u"  0x1F ", 10), 0x1Fu);
  EXPECT_EQ(*ParseUnsigned(u"fF", 16), 0xFFu);
  EXPECT_EQ(*ParseUnsigned(u"18446744073709551615", 10), UINT64_MAX);
  for (const StringView bad :
       {u"", u" ", u"0x", u"12a", u"1 2", u"-1", u"18446744073709551616", u"0x10000000000000000"})
    EXPECT_STATUS(ParseUnsigned(bad, 10), EFI_ABORTED) << ToUtf8(bad);
  EXPECT_STATUS(ParseUnsigned(u"0x1", 8), EFI_ABORTED);
}

TEST(Numbers, ParseLongTakesWhatItCan) {
  // Base 0 goes by the prefix: 019 is octal and stops at the 9 with value 1. In 0xg no digit
  // follows the prefix, so just the 0 is read. Without any digit the rest is the whole text,
  // blanks and sign included. An overflowing number is clamped, with all its digits taken.
  const std::tuple<StringView, unsigned, int32_t, StringView> cases[] = {
      {u"\t -12,5", 10, -12, u",5"},
      {u"+0x1f!", 0, 31, u"!"},
      {u"019", 0, 1, u"9"},
      {u"0xg", 16, 0, u"xg"},
      {u" -x", 10, 0, u" -x"},
      {u"7\u0131", 10, 7, u"\u0131"},
      {u"-99999999999999999999999", 10, INT32_MIN, u""},
      {u"2147483648", 10, INT32_MAX, u""},
  };
  for (const auto& [text, base, value, rest] : cases) {
    EXPECT_EQ(ParseLong(text, base).value, value) << ToUtf8(text);
    EXPECT_EQ(ToUtf8(ParseLong(text, base).rest), ToUtf8(rest));
  }
  EXPECT_EQ(ParseUnsignedLong(u"FF00FF00>", 16).value, 0xFF00FF00);
  EXPECT_EQ(ParseUnsignedLong(u"4294967296", 10).value, UINT32_MAX);
}

}  // namespace
}  // namespace qyx::canvas
