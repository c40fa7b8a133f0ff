// Reads IFR expression opcodes, and puts expressions together from them.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/ifr_reader.h"

namespace qyx::browser {

bool IsVendorExpressionOpcode(const IfrOpcode& opcode);
bool IsExpressionOpcode(const IfrOpcode& opcode);

// `thisQuestion` is the question that THIS names, or null. A MAP comes without its expressions.
Result<ExpressionOpcode> ParseExpressionOpcode(const IfrOpcode& opcode, FormSetRecord& formSet,
                                               const StatementRecord* thisQuestion);

// An expression is one opcode without a scope, or everything in the scope of its first opcode. The
// scope of a MAP holds further expressions.
class ExpressionBuilder {
 public:
  void Begin(ExpressionRecord& expression) { current_ = &expression; }

  // Both give the expression that this completes, or null. An opcode outside any expression is
  // dropped.
  Result<ExpressionRecord*> Add(ExpressionOpcode opcode, bool opensScope);
  ExpressionRecord* CloseScope(uint8_t operand);

 private:
  ExpressionRecord* current_ = nullptr;
  Vector<ExpressionRecord*> mapOwners_;  // the last opcode of each is a MAP that is still open
};

}  // namespace qyx::browser
