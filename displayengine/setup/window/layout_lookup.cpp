#include "displayengine/setup/window/layout_lookup.h"

#include <algorithm>

#include "library/layout_readers/lookup.h"
#include "library/layout_readers/parser.h"
#include "platform/runtime/list.h"

namespace qyx::canvas {
namespace {

constexpr uint32_t FormSetSelector = 3;
// In this format "right" and "bottom" count from the far edges.
constexpr uint32_t MarginsFormat = 2;

Result<uint32_t> FindFormSetLayoutId(const EFI_GUID& formSetGuid) {
  const layout::LayoutLists lists = TRY(layout::GetLayoutLists());
  Result<uint32_t> last = EFI_NOT_FOUND;
  for (const auto& section : ListOf{*lists.vfrSections, &LayoutVfrRecord::link}) {
    for (const auto& formSet : ListOf{section.formSets, &LayoutFormSet::link}) {
      if (formSet.guid == formSetGuid && formSet.opCode->layoutId != 0)
        last = uint32_t{formSet.opCode->layoutId};
    }
  }
  return last;
}

// What only the layout's own styles say does not count.
std::optional<layout::FoundProperty> GetPanelProperty(const PanelRecord& panel,
                                                      std::string_view name, const Rect* parent) {
  return layout::FindLayoutProperty(
      panel.styles, {.name = name, .selectorType = SelectorType::Panel, .parent = parent});
}

// One direction of a panel. Wide numbers, because the package may hold any.
struct Extent {
  std::optional<int64_t> start;
  std::optional<int64_t> end;
  std::optional<int64_t> length;
};

std::pair<int32_t, int32_t> EdgesOf(Extent extent, int32_t parentStart, int32_t parentEnd) {
  int64_t start = extent.start.value_or(0);
  int64_t end = extent.end.value_or(0);
  if (const int64_t length = extent.length.value_or(0); length > 0) {
    if (extent.start || !extent.end)
      end = start + length - 1;
    else
      start = end - length + 1;
  }
  return {start >= parentStart && start < parentEnd ? static_cast<int32_t>(start) : parentStart,
          end > parentStart && end <= parentEnd ? static_cast<int32_t>(end) : parentEnd};
}

}  // namespace

Result<const LayoutRecord*> FindLayout(uint32_t layoutId, const EFI_GUID& engineId) {
  const layout::LayoutLists lists = TRY(layout::GetLayoutLists());
  for (const auto& record : ListOf{*lists.layouts, &LayoutRecord::link}) {
    if (record.layoutId == layoutId &&
        std::ranges::find(record.guids, engineId) != std::end(record.guids))
      return &record;
  }
  return EFI_NOT_FOUND;
}

Result<uint32_t> GetLayoutId(const EFI_GUID& formSetGuid) {
  if (const Result<uint32_t> id = FindFormSetLayoutId(formSetGuid))
    return id;
  const auto property = layout::FindFormSetLayoutProperty(
      formSetGuid, {.name = "layout", .selectorType = FormSetSelector});
  if (!property)
    return EFI_NOT_FOUND;
  return uint32_t{property->resolved.value.data.u16};
}

const PanelRecord* FindPanel(const LayoutRecord& layout, uint32_t panelId) {
  for (const auto& panel : ListOf{layout.panels, &PanelRecord::link}) {
    if (panel.panelId == panelId)
      return &panel;
  }
  return nullptr;
}

Rect GetPanelRect(const PanelRecord& panel, const Rect& parent) {
  const auto length = [&](std::string_view name) -> std::optional<int64_t> {
    if (const auto property = GetPanelProperty(panel, name, &parent))
      return int64_t{property->resolved.value.data.i32};
    return std::nullopt;
  };
  Extent across{length("left"), length("right"), length("width")};
  Extent down{length("top"), length("bottom"), length("height")};
  if (panel.layout->formatVersion == MarginsFormat) {
    if (across.start.value_or(0) > 0)
      ++*across.start;
    if (across.end)
      across.end = parent.Width() - *across.end;
    if (down.end)
      down.end = parent.Height() - *down.end;
  }
  const auto [left, right] = EdgesOf(across, parent.left, parent.right);
  const auto [top, bottom] = EdgesOf(down, parent.top, parent.bottom);
  return {left, top, right, bottom};
}

bool PanelVisible(const PanelRecord& panel) {
  const auto property = GetPanelProperty(panel, "visibility", nullptr);
  if (!property)
    return true;
  const LayoutTypedValue& value = property->resolved.value;
  const bool saysHidden = property->resolved.kind == LayoutPropertyKind::Keywords &&
                          value.type == LayoutValueType::Uint16 &&
                          value.data.u16 == layout::VisibilityKeyword::Hidden;
  return !saysHidden && value.data.u8 != 0;
}

}  // namespace qyx::canvas
