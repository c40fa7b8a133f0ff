// Reads the operands of IFR expression opcodes.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/ifr_reader.h"

namespace qyx::browser {

bool IsVendorExpressionOpcode(const IfrOpcode& opcode);
bool IsExpressionOpcode(const IfrOpcode& opcode);

// `thisQuestion` is the question that THIS names, or null. A MAP comes without its expressions.
Result<ExpressionOpcode> ParseExpressionOpcode(const IfrOpcode& opcode, FormSetRecord& formSet,
                                               const StatementRecord* thisQuestion);

}  // namespace qyx::browser
