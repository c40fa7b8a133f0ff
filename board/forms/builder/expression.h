// IFR expressions as source: `ValueOf(hour) > Uint8(12) && !EqIdVal(mode, 0)`. Operands are pushed
// in the order in which they are written.
#pragma once

#include <initializer_list>

#include "board/forms/builder/fragment.h"
#include "include/ifr_extensions.h"
#include "platform/uefi/ifr.h"

namespace qyx::forms::ifr {

template <typename... Fields>
Fragment Record(uint8_t opCode, const Fields&... fields) {
  constexpr size_t MaxLength = 0x7F;
  return Framed(opCode, Fragment::Of(fields...), MaxLength);
}

// Sets the scope bit of the first opcode and appends the END that closes it, unless it is set.
void OpenScope(Fragment& opCodes);

// Expression opcodes in postfix order.
class Expression : public Fragment {
 public:
  explicit Expression(Fragment fragment) : Fragment{std::move(fragment)} {}

  // As it stands in a form: when there are several opcodes, the first has the rest in its scope.
  Fragment Enclosed() const;

  // Follows this with any opcode, from its fields in order.
  template <typename... Fields>
  Expression Then(uint8_t opCode, const Fields&... fields) const {
    return Expression{Of(*this, Record(opCode, fields...))};
  }
};

// Any operand, from its fields in order.
template <typename... Fields>
Expression Operand(uint8_t opCode, const Fields&... fields) {
  return Expression{Record(opCode, fields...)};
}

// Leaves all of them on the stack, for `Then`.
template <std::same_as<Expression>... Operands>
Expression Push(const Operands&... operands) {
  return Expression{Fragment::Of(operands...)};
}

// Constants

inline Expression True() { return Operand(EFI_IFR_TRUE_OP); }
inline Expression False() { return Operand(EFI_IFR_FALSE_OP); }
inline Expression Zero() { return Operand(EFI_IFR_ZERO_OP); }
inline Expression One() { return Operand(EFI_IFR_ONE_OP); }
inline Expression Ones() { return Operand(EFI_IFR_ONES_OP); }
inline Expression Undefined() { return Operand(EFI_IFR_UNDEFINED_OP); }
inline Expression Version() { return Operand(EFI_IFR_VERSION_OP); }
inline Expression Uint8(uint8_t value) { return Operand(EFI_IFR_UINT8_OP, value); }
inline Expression Uint16(uint16_t value) { return Operand(EFI_IFR_UINT16_OP, value); }
inline Expression Uint32(uint32_t value) { return Operand(EFI_IFR_UINT32_OP, value); }
inline Expression Uint64(uint64_t value) { return Operand(EFI_IFR_UINT64_OP, value); }

// Questions, strings, storage and the platform

inline Expression This() { return Operand(EFI_IFR_THIS_OP); }
inline Expression ValueOf(EFI_QUESTION_ID id) { return Operand(EFI_IFR_QUESTION_REF1_OP, id); }
inline Expression ValueOf(const Expression& id) { return id.Then(EFI_IFR_QUESTION_REF2_OP); }
inline Expression ValueOf(const Expression& id, EFI_STRING_ID devicePath, const EFI_GUID& formSet) {
  return id.Then(EFI_IFR_QUESTION_REF3_OP, devicePath, formSet);
}
inline Expression EqIdVal(EFI_QUESTION_ID id, uint16_t value) {
  return Operand(EFI_IFR_EQ_ID_VAL_OP, id, value);
}
inline Expression EqIdId(EFI_QUESTION_ID first, EFI_QUESTION_ID second) {
  return Operand(EFI_IFR_EQ_ID_ID_OP, first, second);
}
inline Expression EqIdValList(EFI_QUESTION_ID id, std::initializer_list<uint16_t> values) {
  return Operand(EFI_IFR_EQ_ID_VAL_LIST_OP, id, static_cast<uint16_t>(values.size()), values);
}
inline Expression StringRef(EFI_STRING_ID id) { return Operand(EFI_IFR_STRING_REF1_OP, id); }
inline Expression StringRef(const Expression& id) { return id.Then(EFI_IFR_STRING_REF2_OP); }
inline Expression RuleRef(uint8_t id) { return Operand(EFI_IFR_RULE_REF_OP, id); }
inline Expression Get(EFI_VARSTORE_ID store, uint16_t offset, uint8_t type) {
  return Operand(EFI_IFR_GET_OP, store, offset, type);
}
inline Expression Set(EFI_VARSTORE_ID store, uint16_t offset, uint8_t type,
                      const Expression& value) {
  return value.Then(EFI_IFR_SET_OP, store, offset, type);
}
inline Expression Security(const EFI_GUID& permissions) {
  return Operand(EFI_IFR_SECURITY_OP, permissions);
}
inline Expression PcdValue(const EFI_GUID& tokenSpace, uint32_t token) {
  return Operand(EFI_IFR_GUID_OP, VendorIfrGuid, VendorIfrType::PcdOperand, uint8_t{0}, tokenSpace,
                 token);
}

// Operators

inline Expression operator!(const Expression& value) { return value.Then(EFI_IFR_NOT_OP); }
inline Expression operator~(const Expression& value) { return value.Then(EFI_IFR_BITWISE_NOT_OP); }
inline Expression operator&&(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_AND_OP);
}
inline Expression operator||(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_OR_OP);
}
inline Expression operator==(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_EQUAL_OP);
}
inline Expression operator!=(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_NOT_EQUAL_OP);
}
inline Expression operator<(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_LESS_THAN_OP);
}
inline Expression operator<=(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_LESS_EQUAL_OP);
}
inline Expression operator>(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_GREATER_THAN_OP);
}
inline Expression operator>=(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_GREATER_EQUAL_OP);
}
inline Expression operator&(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_BITWISE_AND_OP);
}
inline Expression operator|(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_BITWISE_OR_OP);
}
inline Expression operator<<(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_SHIFT_LEFT_OP);
}
inline Expression operator>>(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_SHIFT_RIGHT_OP);
}
inline Expression operator+(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_ADD_OP);
}
inline Expression operator-(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_SUBTRACT_OP);
}
inline Expression operator*(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_MULTIPLY_OP);
}
inline Expression operator/(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_DIVIDE_OP);
}
inline Expression operator%(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_MODULO_OP);
}

// Functions

inline Expression Dup(const Expression& value) { return value.Then(EFI_IFR_DUP_OP); }
inline Expression Length(const Expression& value) { return value.Then(EFI_IFR_LENGTH_OP); }
inline Expression ToBoolean(const Expression& value) { return value.Then(EFI_IFR_TO_BOOLEAN_OP); }
inline Expression ToUint(const Expression& value) { return value.Then(EFI_IFR_TO_UINT_OP); }
inline Expression ToLower(const Expression& value) { return value.Then(EFI_IFR_TO_LOWER_OP); }
inline Expression ToUpper(const Expression& value) { return value.Then(EFI_IFR_TO_UPPER_OP); }
inline Expression ToString(const Expression& value, uint8_t format = 0) {
  return value.Then(EFI_IFR_TO_STRING_OP, format);
}
inline Expression Catenate(const Expression& left, const Expression& right) {
  return Push(left, right).Then(EFI_IFR_CATENATE_OP);
}
inline Expression Match(const Expression& pattern, const Expression& text) {
  return Push(pattern, text).Then(EFI_IFR_MATCH_OP);
}
inline Expression Match2(const Expression& pattern, const Expression& text,
                         const EFI_GUID& syntax) {
  return Push(pattern, text).Then(EFI_IFR_MATCH2_OP, syntax);
}
inline Expression Conditional(const Expression& condition, const Expression& whenFalse,
                              const Expression& whenTrue) {
  return Push(condition, whenFalse, whenTrue).Then(EFI_IFR_CONDITIONAL_OP);
}
inline Expression Mid(const Expression& text, const Expression& start, const Expression& length) {
  return Push(text, start, length).Then(EFI_IFR_MID_OP);
}
inline Expression Token(const Expression& text, const Expression& delimiters,
                        const Expression& index) {
  return Push(text, delimiters, index).Then(EFI_IFR_TOKEN_OP);
}
inline Expression Find(const Expression& text, const Expression& wanted, const Expression& start,
                       uint8_t format = 0) {
  return Push(text, wanted, start).Then(EFI_IFR_FIND_OP, format);
}
inline Expression Span(const Expression& text, const Expression& ranges, const Expression& start,
                       uint8_t flags = 0) {
  return Push(text, ranges, start).Then(EFI_IFR_SPAN_OP, flags);
}

struct MapCase {
  Expression match;
  Expression result;
};
Expression Map(const Expression& value, std::initializer_list<MapCase> cases);

}  // namespace qyx::forms::ifr
