// Reads the opcodes of statements and questions, and of their options and defaults.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/ifr_reader.h"

namespace qyx::browser {

bool IsStatementOpcode(uint8_t code);

// Appends a statement with the opcode's prompt and help to `form`, or, without one, to the form
// set's statements outside forms.
Result<StatementRecord*> CreateStatement(const IfrOpcode& opcode, FormSetRecord& formSet,
                                         FormRecord* form);
// The same with all that the opcode says. A question also joins the requests to its storage.
Result<StatementRecord*> ParseStatement(const IfrOpcode& opcode, FormSetRecord& formSet,
                                        FormRecord* form);
// For the vendor's import opcode.
Result<StatementRecord*> CreateImportPlaceholder(const IfrOpcode& opcode, FormRecord& form);

// Gives null for an option that is really the default of an ordered list.
Result<QuestionOption*> ParseOption(const IfrOpcode& opcode, FormSetRecord& formSet,
                                    StatementRecord& question);
EFI_STATUS ParseDefault(const IfrOpcode& opcode, StatementRecord& question);

}  // namespace qyx::browser
