// Layout packages as source. Each function makes one section or opcode, and `With` fills a section:
//
//   Layout(1, {engineGuid}).With(
//       Panel(5).With(Property("left", Pixels(443)), Property("width", Percent(50)))) +
//   Vfr().With(
//       FormSet(guid, 1).With(
//           HotKey({.id = 1, .action = HotKeyAction::ShowHelp}).With(
//               Property("key-string", Text(u"F1")))))
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "board/forms/builder/fragment.h"
#include "include/hot_key.h"
#include "include/layout_package.h"

namespace qyx::forms::layout {

// A run of opcodes.
class Section : public Fragment {
 public:
  Section() = default;
  explicit Section(Fragment fragment) : Fragment{std::move(fragment)} {}

  // For a single section: adds to what stands between its begin and end opcodes.
  template <std::derived_from<Section>... Children>
  Section With(const Children&... children) && {
    (AppendBeforeEnd(children, sizeof(LayoutOpHeader)), ...);
    return std::move(*this);
  }

  Section& operator+=(const Section& next) {
    Append(next);
    return *this;
  }
  friend Section operator+(Section first, const Section& next) { return std::move(first += next); }
};

// Any opcode, from its fields in order.
template <typename... Fields>
Section Op(LayoutOp op, const Fields&... fields) {
  return Section{Framed(static_cast<uint8_t>(op), Fragment::Of(fields...), UINT8_MAX)};
}

// Any bytes at all.
Section Raw(std::initializer_list<uint8_t> bytes);

// A LayoutPackageHeader and these opcodes.
Fragment Package(const Section& sections);

// Values

struct Value {
  LayoutPropertyKind kind = LayoutPropertyKind::Invalid;
  LayoutTypedValue typed = {};
  Fragment text;  // With its terminator.

  // The same value, to be resolved as another kind.
  Value As(LayoutPropertyKind otherKind) const { return {otherKind, typed, text}; }
};

// Any value. `data` is what the typed value holds.
Value Typed(LayoutPropertyKind kind, LayoutValueType type, const Fragment& data,
            std::string_view text = "");

Value Boolean(bool value);
Value Number(uint32_t value);
Value Pixels(int32_t length);
Value Percent(uint32_t share);
Value Color(uint32_t argb);
Value Keywords(std::initializer_list<std::string_view> keywords);
Value Text(std::u16string_view text);
Value Guid(std::string_view registryFormat);
Value StringId(EFI_STRING_ID id);
Value ImageId(EFI_IMAGE_ID id);

// Layouts and styles

Section Layout(uint16_t id, const std::array<EFI_GUID, 3>& engines = {});
Section DerivedLayout(uint16_t id, uint16_t baseLayout);
Section Panel(uint16_t id);
Section DerivedPanel(uint16_t id, uint16_t baseLayout, uint16_t basePanel);
Section Style(uint32_t selectorType, std::string_view pseudoClass = "", std::string_view name = "");
Section Property(std::string_view name, const Value& value);

// What applies to form sets

struct HotKeyFields {
  uint16_t id = 0;
  HotKeyAction action = HotKeyAction::None;
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  EFI_IMAGE_ID image = 0;
  uint16_t group = 0;
  EFI_DEFAULT_ID defaultId = 0;
  EFI_GUID targetFormSet = {};
  EFI_FORM_ID targetForm = 0;
  EFI_QUESTION_ID targetQuestion = 0;
  LayoutTypedValue targetValue = {};
};

Section Vfr(uint16_t id = 1);
Section FormSet(const EFI_GUID& guid, uint32_t layoutId = 0);
Section Form(EFI_FORM_ID id);
Section Question(EFI_QUESTION_ID id);
Section StatementAt(uint16_t ordinal);
Section HotKey(const HotKeyFields& fields);
// `condition` is an ifr::SuppressIf, GrayOutIf or DisableIf.
Section Condition(const Fragment& condition);
Section Import(const EFI_GUID& formSet, EFI_FORM_ID form, EFI_QUESTION_ID source,
               EFI_QUESTION_ID target = 0, uint16_t flags = LayoutImportOp::ByQuestionId);
Section FormSetImport(const EFI_GUID& formSet, EFI_FORM_ID form, EFI_QUESTION_ID source,
                      EFI_QUESTION_ID target, EFI_QUESTION_ID layoutQuestionId);

}  // namespace qyx::forms::layout
