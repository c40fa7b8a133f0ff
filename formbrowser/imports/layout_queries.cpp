#include "formbrowser/imports/layout_queries.h"

#include "library/layout_readers/parser.h"

namespace qyx::browser {
namespace {

using layout::FoundProperty;
using layout::PropertyQuery;

constexpr uint32_t DialogSelectorType = 0x0B;

void KeepIfFound(std::optional<FoundProperty>& result, const LIST_ENTRY& styles,
                 const PropertyQuery& query) {
  if (auto found = layout::FindLayoutProperty(styles, query))
    result = found;
}

std::optional<FoundProperty> FindSingleDialogProperty(const StatementRecord& question) {
  const PropertyQuery query{.name = "single-dialog", .selectorType = DialogSelectorType};
  const FormSetRecord& formSet = *question.form->formSet;
  if (!IsFormSetInLayout(formSet.guid)) {
    const auto classes = formSet.ClassGuids();
    const auto known = std::ranges::find_if(classes, IsFormSetInLayout);
    return known != classes.end() ? layout::FindFormSetLayoutProperty(*known, query) : std::nullopt;
  }
  if (auto found = FindStatementLayoutProperty(formSet.guid, {true, question.questionId}, query))
    return found;
  if (auto found = FindFormLayoutProperty(formSet.guid, question.form->formId, query))
    return found;
  return layout::FindFormSetLayoutProperty(formSet.guid, query);
}

EFI_STATUS AppendImports(Vector<ImportEntry>& entries, const LayoutFormSet& section) {
  for (const auto& import : ListOf{section.imports, &LayoutFormSetImport::link}) {
    const LayoutFormSetImportOp& op = *import.opCode;
    TRY(entries.Append({.flags = ImportEntry::ByQuestionId,
                        .sourceFormSetGuid = op.sourceFormSetGuid,
                        .sourceFormId = op.sourceFormId,
                        .sourceQuestionId = op.sourceQuestionId,
                        .targetQuestionId = op.targetQuestionId,
                        .layoutQuestionId = op.layoutQuestionId}));
  }
  for (const auto& form : ListOf{section.forms, &LayoutForm::link}) {
    for (const auto& import : ListOf{form.imports, &LayoutImport::link}) {
      TRY(entries.Append({.flags = import.flags,
                          .sourceFormSetGuid = import.sourceFormSetGuid,
                          .sourceFormId = import.sourceFormId,
                          .sourceQuestionId = import.sourceQuestionId,
                          .targetFormId = form.opCode->formId,
                          .targetQuestionId = import.targetQuestionId}));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

const LIST_ENTRY* VfrSections() { return layout::GetLayoutLists().ValueOr({}).vfrSections; }

bool IsFormSetInLayout(const EFI_GUID& formSetGuid) {
  bool found = false;
  ForEachFormSetSection(formSetGuid, [&](const LayoutFormSet&) { found = true; });
  return found;
}

bool IsFormInLayout(const EFI_GUID& formSetGuid, EFI_FORM_ID formId) {
  bool found = false;
  ForEachFormSection(formSetGuid, formId, [&](const LayoutForm&) { found = true; });
  return found;
}

std::optional<FoundProperty> FindFormLayoutProperty(const EFI_GUID& formSetGuid, EFI_FORM_ID formId,
                                                    const PropertyQuery& query) {
  std::optional<FoundProperty> result;
  ForEachFormSection(formSetGuid, formId,
                     [&](const LayoutForm& form) { KeepIfFound(result, form.styles, query); });
  return result;
}

std::optional<FoundProperty> FindStatementLayoutProperty(const EFI_GUID& formSetGuid,
                                                         StatementKey key,
                                                         const PropertyQuery& query) {
  std::optional<FoundProperty> result;
  ForEachFormSetSection(formSetGuid, [&](const LayoutFormSet& formSet) {
    for (const auto& form : ListOf{formSet.forms, &LayoutForm::link}) {
      for (const auto& statement : ListOf{form.statements, &LayoutStatement::link}) {
        if (key.Names(statement))
          KeepIfFound(result, statement.styles, query);
      }
    }
  });
  return result;
}

uint16_t GetDisplayOrder(const EFI_GUID& formSetGuid, StatementKey key) {
  const auto found = FindStatementLayoutProperty(
      formSetGuid, key, {.name = "display-order", .selectorType = SelectorType::Statement});
  return found ? found->resolved.value.data.u16 : DefaultDisplayOrder;
}

bool IsSingleDialog(const StatementRecord& question) {
  const auto found =
      FindSingleDialogProperty(question.origin.formSet ? *question.origin.statement : question);
  return found && found->resolved.value.data.boolean != 0;
}

Result<Vector<const LayoutExpression*>> GetStatementLayoutExpressions(const EFI_GUID& formSetGuid,
                                                                      EFI_FORM_ID formId,
                                                                      EFI_QUESTION_ID questionId,
                                                                      uint16_t ordinal) {
  Vector<const LayoutExpression*> expressions;
  bool complete = true;
  ForEachFormSection(formSetGuid, formId, [&](const LayoutForm& form) {
    for (const auto& statement : ListOf{form.statements, &LayoutStatement::link}) {
      const bool named = statement.isQuestion
                             ? questionId != 0 && statement.statementId == questionId
                             : statement.statementId == ordinal;
      if (!named)
        continue;
      for (const auto& expression : ListOf{statement.expressions, &LayoutExpression::link})
        complete &= Succeeded(expressions.Append(&expression));
    }
  });
  if (!complete)
    return EFI_OUT_OF_RESOURCES;
  return expressions;
}

Result<Vector<ImportEntry>> GetLayoutImportEntries(const EFI_GUID& formSetGuid) {
  Vector<ImportEntry> entries;
  bool complete = true;
  ForEachFormSetSection(formSetGuid, [&](const LayoutFormSet& section) {
    complete &= Succeeded(AppendImports(entries, section));
  });
  if (!complete)
    return EFI_OUT_OF_RESOURCES;
  return entries;
}

}  // namespace qyx::browser
