// Form sets as source. Each function makes one opcode, and `With` puts others in its scope:
//
//   FormSet(guid, title, help).With(
//       VarStore(1, guid, "Settings", 2),
//       Form(1, title).With(
//           CheckBox({.prompt = wake, .id = 1, .store = 1, .offset = 0}),
//           SuppressIf(EqIdVal(1, 0)).With(
//               Numeric({.prompt = hour, .id = 2, .store = 1, .offset = 1}, {.maximum = 23}))))
//
// Nothing is checked, so that tests can write wrong forms as easily as right ones.
#pragma once

#include <initializer_list>
#include <string_view>

#include "board/forms/builder/expression.h"
#include "board/forms/builder/fragment.h"
#include "board/forms/builder/layout.h"
#include "include/ifr_extensions.h"
#include "platform/uefi/ifr.h"

namespace qyx::forms::ifr {

// A run of opcodes.
class Ifr : public Fragment {
 public:
  Ifr() = default;
  explicit Ifr(Fragment fragment) : Fragment{std::move(fragment)} {}

  // For a single opcode: adds to its scope, which is opened if need be.
  template <std::derived_from<Ifr>... Children>
  Ifr With(const Children&... children) && {
    OpenScope(*this);
    (AppendBeforeEnd(children, sizeof(EFI_IFR_OP_HEADER)), ...);
    return std::move(*this);
  }

  Ifr& operator+=(const Ifr& next) {
    Append(next);
    return *this;
  }
  friend Ifr operator+(Ifr first, const Ifr& next) { return std::move(first += next); }
};

// Any opcode, from its fields in order.
template <typename... Fields>
Ifr Op(uint8_t opCode, const Fields&... fields) {
  return Ifr{Record(opCode, fields...)};
}

// Any bytes at all.
Ifr Raw(std::initializer_list<uint8_t> bytes);

// The forms package that holds these form sets.
Fragment Package(const Ifr& formSets);

// Form sets, forms and storage

Ifr FormSet(const EFI_GUID& guid, EFI_STRING_ID title = 0, EFI_STRING_ID help = 0,
            std::initializer_list<EFI_GUID> classes = {EFI_HII_PLATFORM_SETUP_FORMSET_GUID});
Ifr Form(EFI_FORM_ID id, EFI_STRING_ID title = 0);
Ifr FormMap(EFI_FORM_ID id, std::initializer_list<EFI_IFR_FORM_MAP_METHOD> methods);
Ifr DefaultStore(EFI_DEFAULT_ID id, EFI_STRING_ID name = 0);
Ifr VarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid, std::string_view name, uint16_t size);
Ifr NameValueVarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid);
Ifr EfiVarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid, uint32_t attributes,
                std::string_view name, uint16_t size);
// The older form, where each question names a variable of its own.
Ifr EfiVarStore(EFI_VARSTORE_ID id, const EFI_GUID& guid, uint32_t attributes);
Ifr VarStoreDevice(EFI_STRING_ID devicePath);

// Statements

Ifr Subtitle(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, uint8_t flags = 0);
Ifr Text(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, EFI_STRING_ID textTwo = 0);
Ifr ResetButton(EFI_STRING_ID prompt, EFI_STRING_ID help = 0, EFI_DEFAULT_ID defaultId = 0);

// Questions

struct Question {
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  EFI_QUESTION_ID id = 0;
  EFI_VARSTORE_ID store = 0;
  uint16_t offset = 0;  // In a store that goes by names, the string id of the name.
  uint8_t flags = 0;    // EFI_IFR_FLAG_...
};

struct Range {
  uint64_t minimum = 0;
  uint64_t maximum = UINT64_MAX;  // Cut to the size.
  uint64_t step = 0;
  uint8_t size = EFI_IFR_NUMERIC_SIZE_1;
  uint8_t display = EFI_IFR_DISPLAY_UINT_DEC;
};

Ifr OneOf(const Question& question, const Range& range = {});
Ifr Numeric(const Question& question, const Range& range = {});
Ifr CheckBox(const Question& question, uint8_t flags = 0);
Ifr StringField(const Question& question, uint8_t minimum, uint8_t maximum, uint8_t flags = 0);
Ifr Password(const Question& question, uint16_t minimum, uint16_t maximum);
Ifr OrderedList(const Question& question, uint8_t maxContainers, uint8_t flags = 0);
Ifr Date(const Question& question, uint8_t flags = 0);
Ifr Time(const Question& question, uint8_t flags = 0);
Ifr Action(const Question& question);
Ifr Action(const Question& question, EFI_STRING_ID configuration);
Ifr Goto(const Question& question);  // The target is the question's value.
Ifr Goto(const Question& question, EFI_FORM_ID form);
Ifr Goto(const Question& question, EFI_FORM_ID form, EFI_QUESTION_ID target);
Ifr Goto(const Question& question, EFI_FORM_ID form, EFI_QUESTION_ID target,
         const EFI_GUID& formSet);
Ifr Goto(const Question& question, EFI_FORM_ID form, EFI_QUESTION_ID target,
         const EFI_GUID& formSet, EFI_STRING_ID devicePath);

// Options and defaults

// A typed value. A plain number is an 8-bit one.
struct Constant {
  Constant(uint8_t number) : Constant{EFI_IFR_TYPE_NUM_SIZE_8, number} {}  // NOLINT(*-explicit-*)
  // Such as {EFI_IFR_TYPE_NUM_SIZE_16, uint16_t{300}} or {EFI_IFR_TYPE_DATE, EFI_HII_DATE{...}}.
  template <typename T>
  Constant(uint8_t valueType, const T& value) : type{valueType}, bytes{Fragment::Of(value)} {}

  uint8_t type;
  Fragment bytes;
};

Constant Buffer(std::initializer_list<uint8_t> bytes);

Ifr Option(EFI_STRING_ID text, const Constant& value, uint8_t flags = 0);
Ifr Default(const Constant& value, EFI_DEFAULT_ID id = EFI_HII_DEFAULT_CLASS_STANDARD);
Ifr Default(const Expression& value, EFI_DEFAULT_ID id = EFI_HII_DEFAULT_CLASS_STANDARD);

// Conditions, whose subjects go in `With`, and the other holders of an expression

Ifr SuppressIf(const Expression& condition);
Ifr GrayOutIf(const Expression& condition);
Ifr DisableIf(const Expression& condition);
Ifr InconsistentIf(const Expression& condition, EFI_STRING_ID error = 0);
Ifr NoSubmitIf(const Expression& condition, EFI_STRING_ID error = 0);
Ifr WarningIf(const Expression& condition, EFI_STRING_ID warning = 0, uint8_t seconds = 0);
Ifr Rule(uint8_t id, const Expression& expression);
Ifr Value(const Expression& expression);
Ifr Read(const Expression& expression);
Ifr Write(const Expression& expression);

// Tags

Ifr Image(EFI_IMAGE_ID id);
Ifr Animation(EFI_ANIMATION_ID id);
Ifr Locked();
Ifr Modal();
Ifr Refresh(uint8_t seconds);
Ifr RefreshId(const EFI_GUID& eventGroup);

// GUID opcodes

Ifr Banner(EFI_STRING_ID title, uint16_t line, uint8_t alignment);
Ifr Class(uint16_t value);
Ifr SubClass(uint16_t value);
Ifr StyleProperty(std::string_view name, const layout::Value& value);
Ifr QuestionText(EFI_STRING_ID textTwo);
Ifr QuestionAttributes(uint32_t attributes);
Ifr Import(const EFI_GUID& formSet, EFI_FORM_ID form, EFI_QUESTION_ID source,
           EFI_QUESTION_ID target = 0, uint16_t flags = VendorIfrImport::ByQuestionId);
Ifr LinkGroup(std::initializer_list<EFI_GUID> included = {},
              std::initializer_list<EFI_GUID> excluded = {});

}  // namespace qyx::forms::ifr
