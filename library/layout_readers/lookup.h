// Chooses a property among the styles of a record of the layout package.
#pragma once

#include <optional>
#include <string_view>

#include "library/layout_readers/resolve.h"
#include "platform/runtime/list.h"

namespace qyx::layout {

struct PropertyQuery {
  std::string_view name;
  uint32_t selectorType = SelectorType::Layout;
  PseudoClass pseudoClass = PseudoClass::None;
  const Rect* parent = nullptr;  // what percentages and negative lengths refer to
};

// A property whose value cannot be resolved is still found.
struct FoundProperty {
  const LayoutProperty* property;
  ResolvedLayoutValue resolved;
};

// The last property of that name in one style.
std::optional<FoundProperty> FindLayoutPropertyByName(const LIST_ENTRY& properties,
                                                      std::string_view name, const Rect* parent);

// The best across the styles of one record: inline styles first, then the most specific selector,
// and among equals the later one.
std::optional<FoundProperty> FindLayoutProperty(const LIST_ENTRY& styles,
                                                const PropertyQuery& query);

// The same over every section of the package for this form set, where the last wins.
std::optional<FoundProperty> FindFormSetLayoutProperty(const EFI_GUID& formSetGuid,
                                                       const PropertyQuery& query);

}  // namespace qyx::layout
