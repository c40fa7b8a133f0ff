#include "board/forms/builder/layout.h"

#include <algorithm>

#include "platform/runtime/print.h"

namespace qyx::forms::layout {
namespace {

using Kind = LayoutPropertyKind;
using Type = LayoutValueType;

// The unit of a length is told by the end of its text.
Value Length(Type type, int32_t length, std::string_view unit) {
  std::array<char, sizeof "-2147483648px"> text{};
  return Typed(Kind::Position, type, Fragment::Of(length), FormatTo(text, "%d%a", length, unit));
}

Section Statement(uint8_t flags, uint16_t id) {
  constexpr std::array<uint8_t, 5> Unused{};
  return Op(LayoutOp::StatementBegin, flags, Unused, id) + Op(LayoutOp::StatementEnd);
}

}  // namespace

Section Raw(std::initializer_list<uint8_t> bytes) { return Section{Fragment::Of(bytes)}; }

Fragment Package(const Section& sections) {
  // The first field is not part of the HII package, but a length in front of it.
  constexpr uint32_t HeaderLength = sizeof(LayoutPackageHeader) - sizeof(uint32_t);
  LayoutPackageHeader header{};
  header.length = static_cast<uint32_t>(HeaderLength + sections.size());
  header.type = LayoutPackageType;
  header.headerLength = HeaderLength;
  return Fragment::Of(header, sections);
}

Value Typed(Kind kind, Type type, const Fragment& data, std::string_view text) {
  Value value{kind, {type, {}}, Fragment::Of(text, '\0')};
  std::copy_n(data.begin(), std::min(data.size(), sizeof(value.typed.data)),
              value.typed.data.bytes);
  value.text.Spoil(data.Status());
  return value;
}

Value Boolean(bool value) {
  return Typed(Kind::Boolean, Type::Boolean, Fragment::Of(value), value ? "true" : "false");
}

Value Number(uint32_t value) { return Typed(Kind::Number, Type::Uint32, Fragment::Of(value)); }
Value Pixels(int32_t length) { return Length(Type::Pixels, length, "px"); }
Value Percent(uint32_t share) { return Length(Type::Percentage, static_cast<int32_t>(share), "%"); }
Value Color(uint32_t argb) { return Typed(Kind::Color, Type::Uint32, Fragment::Of(argb)); }

Value Keywords(std::initializer_list<std::string_view> keywords) {
  Fragment text;
  for (const std::string_view keyword : keywords)
    text.Append(Fragment::Of(keyword, '\0'));
  return {Kind::Keywords, {Type::Keywords, {.u32 = static_cast<uint32_t>(text.size())}}, text};
}

Value Text(std::u16string_view text) {
  return {Kind::String, {Type::String, {}}, Fragment::Of(text, u'\0')};
}

Value Guid(std::string_view registryFormat) {
  return Typed(Kind::Guid, Type::Guid, {}, registryFormat);
}

Value StringId(EFI_STRING_ID id) {
  return Typed(Kind::HiiResource, Type::StringId, Fragment::Of(id));
}
Value ImageId(EFI_IMAGE_ID id) { return Typed(Kind::HiiResource, Type::ImageId, Fragment::Of(id)); }

Section Layout(uint16_t id, const std::array<EFI_GUID, 3>& engines) {
  return Op(LayoutOp::LayoutBegin, id, engines) + Op(LayoutOp::LayoutEnd);
}

Section DerivedLayout(uint16_t id, uint16_t baseLayout) {
  return Op(LayoutOp::DerivedLayout, id, baseLayout) + Op(LayoutOp::LayoutEnd);
}

Section Panel(uint16_t id) {
  constexpr std::array<uint8_t,
                       sizeof(LayoutPanelBeginOp) - offsetof(LayoutPanelBeginOp, secondKey)>
      OtherKeys{};
  return Op(LayoutOp::PanelBegin, id, OtherKeys) + Op(LayoutOp::PanelEnd);
}

Section DerivedPanel(uint16_t id, uint16_t baseLayout, uint16_t basePanel) {
  return Op(LayoutOp::DerivedPanel, id, baseLayout, basePanel) + Op(LayoutOp::PanelEnd);
}

Section Style(uint32_t selectorType, std::string_view pseudoClass, std::string_view name) {
  constexpr uint8_t NameOffset = sizeof(LayoutStyleBeginOp);
  const auto pseudoClassOffset = static_cast<uint8_t>(NameOffset + name.size() + 1);
  return Op(LayoutOp::StyleBegin, selectorType, NameOffset, pseudoClassOffset, name, '\0',
            pseudoClass, '\0') +
         Op(LayoutOp::StyleEnd);
}

Section Property(std::string_view name, const Value& value) {
  constexpr uint8_t NameOffset = sizeof(LayoutPropertyOp);
  const auto textOffset = static_cast<uint8_t>(NameOffset + name.size() + 1);
  return Op(LayoutOp::Property, value.kind, NameOffset, textOffset, value.typed, name, '\0',
            value.text);
}

Section Vfr(uint16_t id) { return Op(LayoutOp::VfrBegin, id) + Op(LayoutOp::VfrEnd); }

Section FormSet(const EFI_GUID& guid, uint32_t layoutId) {
  constexpr std::array<uint8_t, sizeof(LayoutFormSetBeginOp::reserved)> Reserved{};
  return Op(LayoutOp::FormSetBegin, guid, Reserved, layoutId) + Op(LayoutOp::FormSetEnd);
}

Section Form(EFI_FORM_ID id) { return Op(LayoutOp::FormBegin, id) + Op(LayoutOp::FormEnd); }
Section Question(EFI_QUESTION_ID id) { return Statement(LayoutStatementBeginOp::ByQuestionId, id); }
Section StatementAt(uint16_t ordinal) { return Statement(0, ordinal); }

Section HotKey(const HotKeyFields& fields) {
  const LayoutHotKeyBeginOp op{.header = {LayoutOp::HotKeyBegin, sizeof(LayoutHotKeyBeginOp)},
                               .hotKeyId = fields.id,
                               .promptId = fields.prompt,
                               .imageId = fields.image,
                               .helpId = fields.help,
                               .reserved = 0,
                               .groupId = fields.group,
                               .action = static_cast<uint16_t>(fields.action),
                               .defaultId = fields.defaultId,
                               .targetFormId = fields.targetForm,
                               .targetFormSetGuid = fields.targetFormSet,
                               .targetQuestionId = fields.targetQuestion,
                               .targetValue = fields.targetValue};
  return Section{Fragment::Of(op)} + Op(LayoutOp::HotKeyEnd);
}

Section Condition(const Fragment& condition) {
  return Op(LayoutOp::StatementExpression, condition);
}

Section Import(const EFI_GUID& formSet, EFI_FORM_ID form, EFI_QUESTION_ID source,
               EFI_QUESTION_ID target, uint16_t flags) {
  return Op(LayoutOp::Import, flags, formSet, form, source, target);
}

Section FormSetImport(const EFI_GUID& formSet, EFI_FORM_ID form, EFI_QUESTION_ID source,
                      EFI_QUESTION_ID target, EFI_QUESTION_ID layoutQuestionId) {
  return Op(LayoutOp::FormSetImport, formSet, form, source, target, layoutQuestionId);
}

}  // namespace qyx::forms::layout
