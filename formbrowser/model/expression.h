// IFR expressions as the parser leaves them: opcodes in postfix order.
#pragma once

#include "formbrowser/model/hii_strings.h"
#include "formbrowser/model/storage_record.h"
#include "formbrowser/model/values.h"

namespace qyx::browser {

struct ExpressionRecord;

// Expressions that their holder owns.
using Expressions = Vector<Owned<ExpressionRecord>>;
// The conditions that enclose a form, statement or option, outermost first. The form owns them, or
// the form set.
using ExpressionList = Vector<ExpressionRecord*>;

// What an opcode holds by value, so that one assignment copies it.
struct ExpressionOperands {
  uint8_t operand = 0;  // EFI_IFR_*_OP
  uint8_t format = 0;   // TO_STRING, FIND
  uint8_t flags = 0;    // SPAN
  uint8_t ruleId = 0;   // RULE_REF
  HiiValue value{};     // constants, EQ_ID_VAL, STRING_REF1; never a buffer
  EFI_QUESTION_ID questionId = 0;
  EFI_QUESTION_ID questionId2 = 0;
  EFI_STRING_ID devicePath = 0;  // QUESTION_REF3
  EFI_GUID guid{};               // QUESTION_REF3, SECURITY; the token space of a PCD operand
  bool isPcdOperand = false;     // of a GUID opcode
  uint32_t pcdToken = 0;

  // GET and SET. The form set has a reference to the storage; without one they use the clock.
  BrowserStorage* varStorage = nullptr;
  uint16_t varStoreInfo = 0;
  uint8_t valueType = 0;
  uint8_t valueWidth = 0;
};

struct ExpressionOpcode : ExpressionOperands {
  Vector<uint16_t> valueList;  // EQ_ID_VAL_LIST
  String valueName;            // GET and SET on a named value or an EFI variable
  Expressions mapExpressions;  // MAP: pairs of match and result
};

enum class ExpressionType : uint8_t {
  InconsistentIf = 0,
  NoSubmitIf = 1,
  GrayOutIf = 2,
  SuppressIf = 3,
  DisableIf = 4,
  Value = 5,
  Rule = 6,
  Read = 7,
  Write = 8,
  WarningIf = 9,
};

struct ExpressionRecord {
  ExpressionType type = ExpressionType::Value;
  uint8_t ruleId = 0;
  EFI_STRING_ID error = 0;                    // the message of a validation
  uint8_t timeOut = 0;                        // of a warning, in seconds
  const EFI_IFR_OP_HEADER* opCode = nullptr;  // the one that opened it
  Vector<ExpressionOpcode> opcodes;

  // Of the last evaluation that succeeded.
  OwnedValue result;
  TempString resultText;  // when the result is a string that the evaluation made
};

// Appends an expression without opcodes to `owner`.
Result<ExpressionRecord*> CreateExpression(Expressions& owner, ExpressionType type,
                                           const EFI_IFR_OP_HEADER* opCode);

}  // namespace qyx::browser
