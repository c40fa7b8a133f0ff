#include "board/forms/builder/layout.h"
#include "library/layout_readers/lookup.h"
#include "library/layout_readers/parser.h"
#include "platform/runtime/protocol.h"
#include "tests/support/expect.h"

namespace qyx::layout {
namespace {

using namespace forms::layout;
using namespace test;

constexpr EFI_GUID FormSetGuid = "11111111-2222-3333-4444-555555555555"_guid;
constexpr Rect Screen{0, 0, 800, 600};

template <typename Record>
std::vector<const Record*> All(const LIST_ENTRY& list) {
  std::vector<const Record*> records;
  for (const Record& record : ListOf{list, &Record::link})
    records.push_back(&record);
  return records;
}

std::optional<uint32_t> NumberIn(const LIST_ENTRY& styles, const PropertyQuery& query) {
  const auto found = FindLayoutProperty(styles, query);
  return found ? std::optional{uint32_t{found->resolved.value.data.u32}} : std::nullopt;
}

class LayoutTest : public BedTest {
 protected:
  // The package is exactly as large as it says, so that the sanitizer sees any read beyond it.
  const LayoutPackageHeader* Keep(const Section& sections) {
    packages_.push_back(BlobOf(Must(Package(sections).View())));
    return reinterpret_cast<const LayoutPackageHeader*>(packages_.back().data());
  }

  LayoutLists Parse(const Section& sections) { return Must(ParseLayoutPackage(Keep(sections))); }

  const LIST_ENTRY& StylesOf(const Section& content) {
    return All<LayoutRecord>(*Parse(Layout(1).With(content)).layouts).at(0)->styles;
  }

  ResolvedLayoutValue Resolve(AsciiView name, const Value& value) {
    return FindLayoutProperty(StylesOf(Property(name, value)), {.name = name, .parent = &Screen})
        .value()
        .resolved;
  }

 private:
  std::list<Blob> packages_;
};

TEST_F(LayoutTest, BuildsTheRecordsOfFormSets) {
  const forms::Fragment condition =
      forms::Fragment::Of(std::array<uint8_t, 4>{0x0A, 0x82, 0x46, 2});
  const LayoutLists lists = Parse(Vfr(7).With(
      FormSet(FormSetGuid, 3)
          .With(FormSetImport(FormSetGuid, 1, 2, 3, 4), HotKey({.id = 1}),
                Form(5).With(Import(FormSetGuid, 6, 7, 8), HotKey({.id = 2}), StatementAt(4),
                             Question(9).With(Condition(condition), HotKey({.id = 3}))))));

  const auto& section = *All<LayoutVfrRecord>(*lists.vfrSections).at(0);
  EXPECT_EQ(section.vfrId, 7u);
  const auto& formSet = *All<LayoutFormSet>(section.formSets).at(0);
  EXPECT_EQ(formSet.signature, "FMST"_signature);
  EXPECT_EQ(+formSet.opCode->layoutId, 3u);
  EXPECT_EQ(+All<LayoutFormSetImport>(formSet.imports).at(0)->opCode->layoutQuestionId, 4);
  const auto& form = *All<LayoutForm>(formSet.forms).at(0);
  EXPECT_EQ(All<LayoutImport>(form.imports).at(0)->targetQuestionId, 8);

  const auto statements = All<LayoutStatement>(form.statements);
  EXPECT_FALSE(statements.at(0)->isQuestion);
  const LayoutStatement& question = *statements.at(1);
  EXPECT_TRUE(question.isQuestion);
  EXPECT_EQ(question.statementId, 9);
  EXPECT_EQ(question.expressionCount, 1u);
  EXPECT_EQ(BlobOf(All<LayoutExpression>(question.expressions).at(0)->Bytes()),
            (Blob{0x0A, 0x82, 0x46, 2}));

  EXPECT_EQ(+All<LayoutHotKey>(formSet.hotKeys).at(0)->opCode->hotKeyId, 1);
  EXPECT_EQ(+All<LayoutHotKey>(form.hotKeys).at(0)->opCode->hotKeyId, 2);
  EXPECT_EQ(+All<LayoutHotKey>(question.hotKeys).at(0)->opCode->hotKeyId, 3);
}

TEST_F(LayoutTest, APropertyLandsOnItsOwnSectionWhateverCameBefore) {
  const LayoutLists lists =
      Parse(Vfr().With(FormSet(FormSetGuid)
                           .With(Form(1).With(Property("order", Number(1)),
                                              Question(9).With(Property("order", Number(2)))))));
  const auto& formSet =
      *All<LayoutFormSet>(All<LayoutVfrRecord>(*lists.vfrSections)[0]->formSets)[0];
  const auto& form = *All<LayoutForm>(formSet.forms).at(0);
  const auto& question = *All<LayoutStatement>(form.statements).at(0);

  EXPECT_EQ(NumberIn(form.styles, {"order"}), 1u);
  EXPECT_EQ(NumberIn(question.styles, {"order"}), 2u);
  EXPECT_EQ(All<StyleSelectorRecord>(form.styles).at(0)->selectorType, 0x82u);
  EXPECT_EQ(All<StyleSelectorRecord>(question.styles).at(0)->selectorType, 0x80u);
}

TEST_F(LayoutTest, RepeatedSectionsMergeAndDerivedOnesLeaveTheirBaseAlone) {
  const LayoutLists lists =
      Parse(Layout(1).With(Panel(5).With(Property("a", Number(1)), Property("b", Number(2)))) +
            Layout(1).With(Panel(5).With(Property("a", Number(3)))) +
            Layout(2).With(Property("visibility", Boolean(true))) +
            DerivedLayout(3, 1).With(DerivedPanel(6, 1, 5).With(Property("b", Number(4)))) +
            DerivedLayout(4, 99) + Panel(7) + Form(1));

  const auto layouts = All<LayoutRecord>(*lists.layouts);
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[0]->formatVersion, 2u);
  EXPECT_EQ(layouts[1]->formatVersion, 1u);
  ASSERT_EQ(All<PanelRecord>(layouts[0]->panels).size(), 1u);

  const PanelRecord& base = *All<PanelRecord>(layouts[0]->panels)[0];
  const PanelRecord& derived = *All<PanelRecord>(layouts[2]->panels).at(0);
  EXPECT_EQ(All<StyleSelectorRecord>(base.styles).at(0)->propertyCount, 2u);
  EXPECT_EQ(derived.layout, layouts[2]);
  EXPECT_EQ(NumberIn(derived.styles, {"a", SelectorType::Panel}), 3u);
  EXPECT_EQ(NumberIn(derived.styles, {"b", SelectorType::Panel}), 4u);
  EXPECT_EQ(NumberIn(base.styles, {"b", SelectorType::Panel}), 2u);
}

TEST_F(LayoutTest, TheMostSpecificStyleWins) {
  auto style = [](uint32_t type, AsciiView pseudoClass, uint32_t mark) {
    return Style(type, pseudoClass).With(Property("p", Number(mark)));
  };
  const Section selectors =
      style(5, ":hover", 1) + style(5, "", 2) + style(0, ":focus", 3) + style(0, "", 4);
  const LIST_ENTRY& styles = StylesOf(selectors);
  EXPECT_EQ(NumberIn(styles, {"p", 5, PseudoClass::Hover}), 1u);
  EXPECT_EQ(NumberIn(styles, {"p", 5}), 2u);
  EXPECT_EQ(NumberIn(styles, {"p", 5, PseudoClass::Focus}), 2u);
  EXPECT_EQ(NumberIn(styles, {"p", 6, PseudoClass::Focus}), 3u);
  EXPECT_EQ(NumberIn(styles, {"p", 0, PseudoClass::Hover}), 1u);
  EXPECT_EQ(NumberIn(styles, {"p", 6}), 4u);
  EXPECT_EQ(NumberIn(styles, {"p"}), 4u);
  EXPECT_EQ(NumberIn(styles, {"q"}), std::nullopt);
  EXPECT_EQ(NumberIn(StylesOf(style(0x81, "", 9) + selectors), {"p", 5, PseudoClass::Hover}), 9u);
}

TEST_F(LayoutTest, ResolvesLengths) {
  const ResolvedLayoutValue half = Resolve("width", Percent(50));
  EXPECT_EQ(+half.value.data.u32, 400u);
  EXPECT_TRUE(half.value.type == LayoutValueType::Uint32);
  EXPECT_EQ(half.length.unit, LengthUnit::Percent);
  EXPECT_EQ(half.length.raw, 50u);
  EXPECT_EQ(+Resolve("right", Pixels(-10)).value.data.u32, 790u);
  EXPECT_EQ(+Resolve("margin-bottom", Pixels(-10)).value.data.u32, 590u);
  EXPECT_EQ(+Resolve("width", Percent(200).As(LayoutPropertyKind::Dimension)).value.data.u32, 2u);
  const Value automatic = Typed(LayoutPropertyKind::Position, LayoutValueType::None, {}, "auto");
  EXPECT_EQ(Resolve("width", automatic).length.unit, LengthUnit::Auto);
}

TEST_F(LayoutTest, ResolvesColorsKeywordsAndTexts) {
  EXPECT_EQ(Resolve("color", Color(0xFF0000FF)).color.textAttribute, 0x01u);
  EXPECT_EQ(Resolve("color", Color(0xFF0101FE)).color.textAttribute, 0x01u);
  EXPECT_EQ(Resolve("color", Color(0xFF000098)).color.textAttribute, 0x09u);
  EXPECT_EQ(Resolve("background-color", Color(0xFF0000FF)).color.textAttribute, 0x10u);
  EXPECT_EQ(Resolve("background-color", Color(0xFFFFFFFF)).color.textAttribute, 0x70u);

  EXPECT_EQ(+Resolve("visibility", Keywords({"hidden"})).value.data.u16, 0x2);
  EXPECT_EQ(+Resolve("justify-content", Keywords({"flex-start"})).value.data.u16, 0x1);
  EXPECT_EQ(+Resolve("display", Keywords({"inline-block"})).value.data.u16, 0x2);
  EXPECT_EQ(+Resolve("border-style", Keywords({"solid", "wavy", "hidden"})).value.data.u16, 0x202);

  // The two names put the text at an odd and at an even address.
  EXPECT_EQ(StringView{Resolve("a", Text(u"F1").As(LayoutPropertyKind::Text)).text}, u"F1");
  EXPECT_EQ(StringView{Resolve("ab", Text(u"F1").As(LayoutPropertyKind::Text)).text}, u"F1");
  EXPECT_EQ(Resolve("id", Guid("11111111-2222-3333-4444-555555555555")).value.data.guid,
            FormSetGuid);
}

TEST_F(LayoutTest, RefusesWhatLeavesItsOpcodeOrPackage) {
  auto spoiled = [](Section section, size_t offset, uint8_t byte) {
    section[offset] = byte;
    return section;
  };
  const Section number = Property("p", Number(1));
  const Section text = Property("p", Text(u"A"));
  const Section malformed[] = {
      Raw({0x07, 1}),
      Raw({0x03, 4, 0, 0}),
      Raw({0x50, 200}),
      spoiled(number, offsetof(LayoutPropertyOp, nameOffset), 250),
      spoiled(number, offsetof(LayoutPropertyOp, valueTextOffset), 250),
      spoiled(number, number.size() - 1, 'x'),
      spoiled(text, text.size() - 1, 'x'),
      spoiled(Property("p", Keywords({"a"})), offsetof(LayoutPropertyOp, value.data), 99),
      spoiled(Style(1), offsetof(LayoutStyleBeginOp, pseudoClassOffset), 250),
  };
  for (const Section& section : malformed) {
    const auto* package = Keep(Layout(1).With(section));
    const LeakCheck nothingKept;
    EXPECT_STATUS(ParseLayoutPackage(package), EFI_INVALID_PARAMETER) << &section - malformed;
  }
  EXPECT_OK(ParseLayoutPackage(Keep(Layout(1) + Raw({0x50, 2, 0x07, 0, 0xFF}))));
}

TEST_F(LayoutTest, TheFirstParseThatSucceedsIsKeptInTheProtocol) {
  EXPECT_STATUS(GetLayoutLists(), EFI_NOT_FOUND);
  LayoutPackageProtocol provider{};
  ASSERT_OK(InstallProtocol<LayoutPackageProtocol>(provider));
  EXPECT_STATUS(GetLayoutLists(), EFI_NOT_FOUND);

  auto section = [](uint32_t id) {
    return Vfr().With(FormSet(FormSetGuid).With(Property("layout", Number(id))));
  };
  provider.package = Keep(section(1) + section(2));
  EXPECT_GT(SweepAllocationFailures([] { return GetLayoutLists().Status(); }), 0u);

  provider.package = nullptr;
  EXPECT_EQ(Must(GetLayoutLists()).layouts, provider.layouts);
  EXPECT_EQ(+FindFormSetLayoutProperty(FormSetGuid, {"layout"}).value().resolved.value.data.u32,
            2u);
  EXPECT_FALSE(FindFormSetLayoutProperty(EFI_GUID{}, {"layout"}));
}

}  // namespace
}  // namespace qyx::layout
