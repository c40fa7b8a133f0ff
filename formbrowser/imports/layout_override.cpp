#include "formbrowser/imports/layout_override.h"

#include "formbrowser/imports/import.h"
#include "formbrowser/imports/layout_queries.h"
#include "formbrowser/model/expression_parser.h"

namespace qyx::browser {
namespace {

constexpr uint32_t FormSelectorType = SelectorType::Form & ~SelectorType::Inline;

bool IsOff(const std::optional<layout::FoundProperty>& enable) {
  return enable && enable->resolved.value.data.boolean == 0;
}

EFI_STATUS DisableStatementsThatAreOff(FormRecord& form) {
  uint16_t ordinal = 0;
  for (const auto& statement : form.statements) {
    if (IsOff(FindStatementLayoutProperty(
            form.formSet->guid, StatementKey::Of(*statement, ordinal++),
            {.name = "enable", .selectorType = SelectorType::Statement})))
      TRY(DisableStatement(form, *statement));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ApplyLayoutEnableFlags(FormSetRecord& formSet) {
  for (size_t index = formSet.forms.size(); index-- > 0;) {
    FormRecord& form = *formSet.forms[index];
    if (IsOff(FindFormLayoutProperty(formSet.guid, form.formId,
                                     {.name = "enable", .selectorType = FormSelectorType})))
      DestroyForm(formSet, form);
    else if (IsFormInLayout(formSet.guid, form.formId))
      TRY(DisableStatementsThatAreOff(form));
  }
  return EFI_SUCCESS;
}

Result<ExpressionType> ConditionTypeOf(const LayoutExpression& expression) {
  const auto opcode = IfrReader{expression.Bytes()}.Peek();
  switch (opcode ? opcode->Code() : 0) {
    case EFI_IFR_SUPPRESS_IF_OP:
      return ExpressionType::SuppressIf;
    case EFI_IFR_GRAY_OUT_IF_OP:
      return ExpressionType::GrayOutIf;
    case EFI_IFR_DISABLE_IF_OP:
      return ExpressionType::DisableIf;
    default:
      return EFI_INVALID_PARAMETER;
  }
}

// The only questions that it can name are the imports of the layout.
Result<Vector<ExpressionOpcode>> ParseLayoutOpcodes(FormSetRecord& formSet, IfrReader reader) {
  Vector<ExpressionOpcode> opcodes;
  while (const auto opcode = reader.Next()) {
    if (opcode->Code() == EFI_IFR_END_OP)
      continue;
    ExpressionOpcode parsed = TRY(ParseExpressionOpcode(*opcode, formSet, nullptr));
    parsed.questionId = RemapQuestionId(formSet, parsed.questionId);
    parsed.questionId2 = RemapQuestionId(formSet, parsed.questionId2);
    TRY(opcodes.Append(std::move(parsed)));
  }
  if (!reader.Rest().empty())
    return EFI_INVALID_PARAMETER;
  return opcodes;
}

// It takes the place of the statement's own condition of that type.
EFI_STATUS ParseLayoutExpression(StatementRecord& statement, const LayoutExpression& source) {
  const ExpressionType type = TRY(ConditionTypeOf(source));
  IfrReader reader{source.Bytes()};
  const EFI_IFR_OP_HEADER* opening = reader.Next()->Header();
  auto opcodes = TRY(ParseLayoutOpcodes(*statement.form->formSet, reader));

  ExpressionRecord* condition = TRY(CreateExpression(statement.form->expressions, type, opening));
  condition->opcodes = std::move(opcodes);
  auto* replaced = std::ranges::find(statement.conditions, type, &ExpressionRecord::type);
  if (replaced == statement.conditions.end())
    return statement.conditions.Append(condition);
  *replaced = condition;
  return EFI_SUCCESS;
}

// Of each type only the last counts.
EFI_STATUS ApplyStatementExpressions(StatementRecord& statement,
                                     std::span<const LayoutExpression* const> expressions) {
  for (size_t index = 0; index < expressions.size(); ++index) {
    const ExpressionType type = TRY(ConditionTypeOf(*expressions[index]));
    const bool superseded =
        std::ranges::any_of(expressions.subspan(index + 1), [type](const LayoutExpression* later) {
          const auto laterType = ConditionTypeOf(*later);
          return laterType && *laterType == type;
        });
    if (!superseded)
      TRY(ParseLayoutExpression(statement, *expressions[index]));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ApplyLayoutExpressions(FormRecord& form) {
  // Existing packages count on it: the ordinal counts only statements that have got expressions.
  uint16_t ordinal = 0;
  for (const auto& statement : form.statements) {
    const auto expressions = TRY(GetStatementLayoutExpressions(form.formSet->guid, form.formId,
                                                               statement->questionId, ordinal));
    if (expressions.empty())
      continue;
    TRY(ApplyStatementExpressions(*statement, expressions));
    ++ordinal;
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS LayoutOverride(FormSetRecord& formSet) {
  if (!IsFormSetInLayout(formSet.guid))
    return EFI_SUCCESS;
  TRY(ApplyLayoutEnableFlags(formSet));
  for (const auto& form : formSet.forms) {
    if (IsFormInLayout(formSet.guid, form->formId))
      TRY(ApplyLayoutExpressions(*form));
  }
  return EFI_SUCCESS;
}

EFI_STATUS DisableStatement(FormRecord& form, StatementRecord& statement) {
  Vector<ExpressionOpcode> always;
  TRY(always.Append({{.operand = EFI_IFR_TRUE_OP, .value = MakeBoolean(true)}}));
  ExpressionRecord* condition =
      TRY(CreateExpression(form.expressions, ExpressionType::DisableIf, nullptr));
  condition->opcodes = std::move(always);
  return statement.conditions.Append(condition);
}

}  // namespace qyx::browser
