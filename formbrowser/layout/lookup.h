// Chooses a property among the styles of a record of the layout package.
#pragma once

#include <optional>
#include <string_view>

#include "formbrowser/layout/resolve.h"

namespace qyx::layout {

// Walks a list of parsed records: for (const auto& panel : Records<PanelRecord>(layout.panels))
template <typename Record>
class Records {
 public:
  struct Iterator {
    Record& operator*() const {
      return *reinterpret_cast<Record*>(reinterpret_cast<uint8_t*>(link) - offsetof(Record, link));
    }
    void operator++() { link = link->ForwardLink; }
    bool operator==(const Iterator&) const = default;

    LIST_ENTRY* link;
  };

  explicit Records(const LIST_ENTRY& head) : head_(const_cast<LIST_ENTRY*>(&head)) {}
  Iterator begin() const { return {head_->ForwardLink}; }
  Iterator end() const { return {head_}; }

 private:
  LIST_ENTRY* head_;
};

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
