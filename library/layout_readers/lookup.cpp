#include "library/layout_readers/lookup.h"

#include "library/layout_readers/parser.h"

namespace qyx::layout {
namespace {

// From the strongest to the weakest.
enum class Precedence : uint8_t {
  Inline,
  TypeAndPseudoClass,
  Type,
  PseudoClass,
  Universal,
};

// Nothing when the style does not apply.
std::optional<Precedence> PrecedenceOf(const StyleSelectorRecord& style,
                                       const PropertyQuery& query) {
  const bool hasPseudoClass = style.pseudoClass != PseudoClass::None;
  if (hasPseudoClass && style.pseudoClass != query.pseudoClass)
    return std::nullopt;
  if ((style.selectorType & SelectorType::Inline) != 0)
    return Precedence::Inline;

  if (style.selectorType != SelectorType::Layout && query.selectorType != SelectorType::Layout) {
    if (style.selectorType != query.selectorType)
      return std::nullopt;
    return hasPseudoClass ? Precedence::TypeAndPseudoClass : Precedence::Type;
  }
  if (hasPseudoClass)
    return Precedence::PseudoClass;
  if (style.selectorType == SelectorType::Layout)
    return Precedence::Universal;
  return std::nullopt;
}

}  // namespace

std::optional<FoundProperty> FindLayoutPropertyByName(const LIST_ENTRY& properties,
                                                      std::string_view name, const Rect* parent) {
  const LayoutProperty* last = nullptr;
  for (const auto& property : ListOf{properties, &LayoutProperty::link}) {
    if (property.name == name)
      last = &property;
  }
  if (!last)
    return std::nullopt;
  FoundProperty found{last, {}};
  (void)ResolveLayoutValue(parent, *last, found.resolved);
  return found;
}

std::optional<FoundProperty> FindLayoutProperty(const LIST_ENTRY& styles,
                                                const PropertyQuery& query) {
  std::optional<FoundProperty> best;
  Precedence bestPrecedence = Precedence::Universal;
  for (const auto& style : ListOf{styles, &StyleSelectorRecord::link}) {
    const auto precedence = PrecedenceOf(style, query);
    if (!precedence || *precedence > bestPrecedence)
      continue;
    if (const auto found = FindLayoutPropertyByName(style.properties, query.name, query.parent)) {
      best = found;
      bestPrecedence = *precedence;
    }
  }
  return best;
}

std::optional<FoundProperty> FindFormSetLayoutProperty(const EFI_GUID& formSetGuid,
                                                       const PropertyQuery& query) {
  const auto lists = GetLayoutLists();
  if (!lists)
    return std::nullopt;
  std::optional<FoundProperty> last;
  for (const auto& section : ListOf{*lists->vfrSections, &LayoutVfrRecord::link}) {
    for (const auto& formSet : ListOf{section.formSets, &LayoutFormSet::link}) {
      if (formSet.guid != formSetGuid)
        continue;
      if (const auto found = FindLayoutProperty(formSet.styles, query))
        last = found;
    }
  }
  return last;
}

}  // namespace qyx::layout
