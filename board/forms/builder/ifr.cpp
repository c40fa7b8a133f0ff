#include "board/forms/builder/ifr.h"

namespace qyx::forms::ifr {
namespace {

EFI_IFR_QUESTION_HEADER Header(const Question& question) {
  return {.Header = {question.prompt, question.help},
          .QuestionId = question.id,
          .VarStoreId = question.store,
          .VarStoreInfo = {.VarOffset = question.offset},
          .Flags = question.flags};
}

Ifr NumberQuestion(uint8_t opCode, const Question& question, const Range& range) {
  const size_t width = size_t{1} << (range.size & EFI_IFR_NUMERIC_SIZE);
  Fragment limits;
  for (const uint64_t limit : {range.minimum, range.maximum, range.step})
    limits.Append(std::span{reinterpret_cast<const uint8_t*>(&limit), width});
  return Op(opCode, Header(question), static_cast<uint8_t>(range.size | range.display), limits);
}

template <typename... Fields>
Ifr Holder(uint8_t opCode, const Expression& expression, const Fields&... fields) {
  return Op(opCode, fields...).With(Ifr{expression.Enclosed()});
}

template <typename... Fields>
Ifr VendorOp(VendorIfrType type, const Fields&... fields) {
  return Op(EFI_IFR_GUID_OP, VendorIfrGuid, type, uint8_t{0}, fields...);
}

}  // namespace

Ifr Raw(std::initializer_list<uint8_t> bytes) { return Ifr{Fragment::Of(bytes)}; }

Fragment Package(const Ifr& formSets) {
  const EFI_HII_PACKAGE_HEADER header{
      .Length = static_cast<uint32_t>(sizeof(EFI_HII_PACKAGE_HEADER) + formSets.size()),
      .Type = EFI_HII_PACKAGE_FORMS};
  return Fragment::Of(header, formSets);
}

Ifr FormSet(const EFI_GUID& guid, EFI_STRING_ID title, EFI_STRING_ID help,
            std::initializer_list<EFI_GUID> classes) {
  const auto classCount = static_cast<uint8_t>(classes.size());
  return Op(EFI_IFR_FORM_SET_OP, guid, title, help, classCount, classes).With();
}

Ifr Form(EFI_FORM_ID id, EFI_STRING_ID title) { return Op(EFI_IFR_FORM_OP, id, title).With(); }

Ifr FormMap(EFI_FORM_ID id, std::initializer_list<EFI_IFR_FORM_MAP_METHOD> methods) {
  return Op(EFI_IFR_FORM_MAP_OP, id, methods).With();
}

Ifr DefaultStore(EFI_DEFAULT_ID id, EFI_STRING_ID name) {
  return Op(EFI_IFR_DEFAULTSTORE_OP, name, id);
}

Ifr VarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid, std::string_view name, uint16_t size) {
  return Op(EFI_IFR_VARSTORE_OP, guid, id, size, name, '\0');
}

Ifr NameValueVarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid) {
  return Op(EFI_IFR_VARSTORE_NAME_VALUE_OP, id, guid);
}

Ifr EfiVarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid, uint32_t attributes,
                std::string_view name, uint16_t size) {
  return Op(EFI_IFR_VARSTORE_EFI_OP, id, guid, attributes, size, name, '\0');
}

Ifr EfiVarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid, uint32_t attributes) {
  return Op(EFI_IFR_VARSTORE_EFI_OP, id, guid, attributes);
}

Ifr VarStoreDevice(EFI_STRING_ID devicePath) { return Op(EFI_IFR_VARSTORE_DEVICE_OP, devicePath); }

Ifr Subtitle(EFI_STRING_ID prompt, EFI_STRING_ID help, uint8_t flags) {
  return Op(EFI_IFR_SUBTITLE_OP, prompt, help, flags);
}

Ifr Text(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_STRING_ID textTwo) {
  return Op(EFI_IFR_TEXT_OP, prompt, help, textTwo);
}

Ifr ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help, EFI_DEFAULT_ID defaultId) {
  return Op(EFI_IFR_RESET_BUTTON_OP, prompt, help, defaultId);
}

Ifr OneOf(const Question& question, const Range& range) {
  return NumberQuestion(EFI_IFR_ONE_OF_OP, question, range);
}

Ifr Numeric(const Question& question, const Range& range) {
  return NumberQuestion(EFI_IFR_NUMERIC_OP, question, range);
}

Ifr CheckBox(const Question& question, uint8_t flags) {
  return Op(EFI_IFR_CHECKBOX_OP, Header(question), flags);
}

Ifr StringField(const Question& question, uint8_t minimum, uint8_t maximum, uint8_t flags) {
  return Op(EFI_IFR_STRING_OP, Header(question), minimum, maximum, flags);
}

Ifr Password(const Question& question, uint16_t minimum, uint16_t maximum) {
  return Op(EFI_IFR_PASSWORD_OP, Header(question), minimum, maximum);
}

Ifr OrderedList(const Question& question, uint8_t maxContainers, uint8_t flags) {
  return Op(EFI_IFR_ORDERED_LIST_OP, Header(question), maxContainers, flags);
}

Ifr Date(const Question& question, uint8_t flags) {
  return Op(EFI_IFR_DATE_OP, Header(question), flags);
}

Ifr Time(const Question& question, uint8_t flags) {
  return Op(EFI_IFR_TIME_OP, Header(question), flags);
}

Ifr Action(const Question& question) { return Op(EFI_IFR_ACTION_OP, Header(question)); }

Ifr Action(const Question& question, EFI_STRING_ID configuration) {
  return Op(EFI_IFR_ACTION_OP, Header(question), configuration);
}

Ifr Goto(const Question& question) { return Op(EFI_IFR_REF_OP, Header(question)); }

Ifr Goto(const Question& question, EFI_FORM_ID form) {
  return Op(EFI_IFR_REF_OP, Header(question), form);
}

Ifr Goto(const Question& question, EFI_FORM_ID form, EFI_QUESTION_ID target) {
  return Op(EFI_IFR_REF_OP, Header(question), form, target);
}

Ifr Goto(const Question& question, EFI_FORM_ID form, EFI_QUESTION_ID target,
         const EFI_GUID& formSet) {
  return Op(EFI_IFR_REF_OP, Header(question), form, target, formSet);
}

Ifr Goto(const Question& question, EFI_FORM_ID form, EFI_QUESTION_ID target,
         const EFI_GUID& formSet, EFI_STRING_ID devicePath) {
  return Op(EFI_IFR_REF_OP, Header(question), form, target, formSet, devicePath);
}

Constant Buffer(std::initializer_list<uint8_t> bytes) { return {EFI_IFR_TYPE_BUFFER, bytes}; }

Ifr Option(EFI_STRING_ID text, const Constant& value, uint8_t flags) {
  return Op(EFI_IFR_ONE_OF_OPTION_OP, text, flags, value.type, value.bytes);
}

Ifr Default(const Constant& value, EFI_DEFAULT_ID id) {
  return Op(EFI_IFR_DEFAULT_OP, id, value.type, value.bytes);
}

Ifr Default(const Expression& value, EFI_DEFAULT_ID id) {
  return Op(EFI_IFR_DEFAULT_OP, id, EFI_IFR_TYPE_OTHER).With(Value(value));
}

Ifr SuppressIf(const Expression& condition) { return Holder(EFI_IFR_SUPPRESS_IF_OP, condition); }
Ifr GrayOutIf(const Expression& condition) { return Holder(EFI_IFR_GRAY_OUT_IF_OP, condition); }
Ifr DisableIf(const Expression& condition) { return Holder(EFI_IFR_DISABLE_IF_OP, condition); }

Ifr InconsistentIf(const Expression& condition, EFI_STRING_ID error) {
  return Holder(EFI_IFR_INCONSISTENT_IF_OP, condition, error);
}

Ifr NoSubmitIf(const Expression& condition, EFI_STRING_ID error) {
  return Holder(EFI_IFR_NO_SUBMIT_IF_OP, condition, error);
}

Ifr WarningIf(const Expression& condition, EFI_STRING_ID warning, uint8_t seconds) {
  return Holder(EFI_IFR_WARNING_IF_OP, condition, warning, seconds);
}

Ifr Rule(uint8_t id, const Expression& expression) {
  return Holder(EFI_IFR_RULE_OP, expression, id);
}

Ifr Value(const Expression& expression) { return Holder(EFI_IFR_VALUE_OP, expression); }
Ifr Read(const Expression& expression) { return Holder(EFI_IFR_READ_OP, expression); }
Ifr Write(const Expression& expression) { return Holder(EFI_IFR_WRITE_OP, expression); }

Ifr Image(EFI_IMAGE_ID id) { return Op(EFI_IFR_IMAGE_OP, id); }
Ifr Animation(EFI_ANIMATION_ID id) { return Op(EFI_IFR_ANIMATION_OP, id); }
Ifr Locked() { return Op(EFI_IFR_LOCKED_OP); }
Ifr Modal() { return Op(EFI_IFR_MODAL_TAG_OP); }
Ifr Refresh(uint8_t seconds) { return Op(EFI_IFR_REFRESH_OP, seconds); }
Ifr RefreshId(const EFI_GUID& eventGroup) { return Op(EFI_IFR_REFRESH_ID_OP, eventGroup); }

Ifr Banner(EFI_STRING_ID title, uint16_t line, uint8_t alignment) {
  return Op(EFI_IFR_GUID_OP, CommonIfrGuid, CommonIfrType::Banner, title, line, alignment);
}

Ifr Class(uint16_t value) {
  return Op(EFI_IFR_GUID_OP, CommonIfrGuid, CommonIfrType::Class, value);
}

Ifr SubClass(uint16_t value) {
  return Op(EFI_IFR_GUID_OP, CommonIfrGuid, CommonIfrType::SubClass, value);
}

Ifr StyleProperty(std::string_view name, const layout::Value& value) {
  constexpr uint8_t NameOffset = sizeof(VendorIfrStyleProperty);
  const auto textOffset = static_cast<uint8_t>(NameOffset + name.size() + 1);
  return VendorOp(VendorIfrType::StyleProperty, value.kind, value.typed, NameOffset, textOffset,
                  name, '\0', value.text);
}

Ifr QuestionText(EFI_STRING_ID textTwo) { return VendorOp(VendorIfrType::QuestionText, textTwo); }

Ifr QuestionAttributes(uint32_t attributes) {
  return VendorOp(VendorIfrType::QuestionAttributes, attributes);
}

Ifr Import(const EFI_GUID& formSet, EFI_FORM_ID form, EFI_QUESTION_ID source,
           EFI_QUESTION_ID target, uint16_t flags) {
  return VendorOp(VendorIfrType::Import, flags, formSet, form, source, target);
}

Ifr LinkGroup(std::initializer_list<EFI_GUID> included, std::initializer_list<EFI_GUID> excluded) {
  Ifr entries;
  for (const EFI_GUID& guid : included)
    entries += VendorOp(VendorIfrType::LinkInclude, guid);
  for (const EFI_GUID& guid : excluded)
    entries += VendorOp(VendorIfrType::LinkExclude, guid);
  return VendorOp(VendorIfrType::LinkGroup).With(entries);
}

}  // namespace qyx::forms::ifr
