// The input is the opcodes of a layout package. Every property of what parses is resolved.
#include "library/layout_readers/lookup.h"
#include "library/layout_readers/parser.h"
#include "tests/support/test_bed.h"

using namespace qyx;

namespace {

void ResolveAll(const LIST_ENTRY& styles) {
  constexpr Rect Screen{0, 0, 800, 600};
  for (const auto& style : ListOf{styles, &StyleSelectorRecord::link}) {
    for (const auto& property : ListOf{style.properties, &LayoutProperty::link}) {
      const auto found = layout::FindLayoutPropertyByName(style.properties, property.name, &Screen);
      VERIFY(found.has_value());
      const LayoutTypedValue& value = found->resolved.value;
      if (found->resolved.text)
        VERIFY(StringView{found->resolved.text}.size() < UINT8_MAX);
      if (found->resolved.kind == LayoutPropertyKind::HiiValue &&
          value.type == LayoutValueType::Buffer)
        Sum8({value.data.buffer.data, value.data.buffer.length});
      layout::FindLayoutProperty(styles, {property.name, style.selectorType, style.pseudoClass});
    }
  }
}

void ResolveSection(const auto& section) {
  ResolveAll(section.styles);
  for (const auto& hotKey : ListOf{section.hotKeys, &LayoutHotKey::link})
    ResolveAll(hotKey.styles);
}

void ResolveFormSet(const LayoutFormSet& formSet) {
  ResolveSection(formSet);
  for (const auto& form : ListOf{formSet.forms, &LayoutForm::link}) {
    ResolveSection(form);
    for (const auto& statement : ListOf{form.statements, &LayoutStatement::link})
      ResolveSection(statement);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::TestBed bed;
  LayoutPackageHeader header{.type = LayoutPackageType, .headerLength = sizeof header};
  header.length = static_cast<uint32_t>(sizeof header + size);
  test::Blob package = test::Join(header, ByteSpan{data, size});
  package.shrink_to_fit();

  const size_t start = bed.memory.AllocationCount();
  const auto lists =
      layout::ParseLayoutPackage(reinterpret_cast<const LayoutPackageHeader*>(package.data()));
  if (!lists) {
    VERIFY(bed.memory.LiveAllocations(start) == 0);
    return 0;
  }
  for (const auto& record : ListOf{*lists->layouts, &LayoutRecord::link}) {
    ResolveSection(record);
    for (const auto& panel : ListOf{record.panels, &PanelRecord::link})
      ResolveAll(panel.styles);
  }
  for (const auto& section : ListOf{*lists->vfrSections, &LayoutVfrRecord::link}) {
    for (const auto& formSet : ListOf{section.formSets, &LayoutFormSet::link})
      ResolveFormSet(formSet);
  }
  return 0;
}
