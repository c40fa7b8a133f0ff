#include "formbrowser/imports/import.h"

#include "formbrowser/browser.h"
#include "formbrowser/imports/layout_queries.h"
#include "formbrowser/imports/statement_copier.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/ifr_parser.h"
#include "formbrowser/model/lookup.h"

namespace qyx::browser {
namespace {

bool IsByQuestionId(const ImportEntry& entry) {
  return (entry.flags & ImportEntry::ByQuestionId) != 0;
}

bool IsQuestion(const StatementRecord& statement) {
  return statement.operand != EFI_IFR_SUBTITLE_OP && statement.operand != EFI_IFR_TEXT_OP &&
         statement.operand != EFI_IFR_RESET_BUTTON_OP;
}

ImportEntry EntryOf(StatementRecord& placeholder) {
  ImportEntry entry = placeholder.placeholder->entry;
  entry.placeholder = &placeholder;
  const StatementDisplayRecord* current = Browser().service.currentStatement;
  if ((entry.flags & ImportEntry::CurrentStatement) != 0 && current != nullptr) {
    entry.sourceFormSetGuid = current->formSetGuid;
    entry.sourceFormId = current->formId;
    entry.sourceQuestionId = current->questionId;
  }
  return entry;
}

Result<Vector<ImportEntry>> ListImports(const FormSetRecord& target) {
  auto entries = TRY(GetLayoutImportEntries(target.guid));
  for (const auto& form : target.forms) {
    for (const auto& statement : form->statements) {
      if (statement->placeholder)
        TRY(entries.Append(EntryOf(*statement)));
    }
  }
  return entries;
}

Result<IdRemapRecord*> FindOrAddRemap(const FormSetRecord& target) {
  Vector<IdRemapRecord>& remaps = BrowserIdRemaps();
  for (IdRemapRecord& remap : remaps) {
    if (remap.hiiHandle == target.hiiHandle && remap.formSetGuid == target.guid)
      return &remap;
  }
  TRY(remaps.Append({.hiiHandle = target.hiiHandle, .formSetGuid = target.guid}));
  return &remaps.back();
}

// A loaded form set is replaced whenever it is shown, so imports point into a parse of their own.
Result<FormSetRecord*> FindOrParseSource(const EFI_GUID& guid) {
  Vector<ImportSource>& sources = Browser().run.importSources;
  for (const ImportSource& source : sources) {
    if (!source.stale && source.formSet->guid == guid)
      return source.formSet.get();
  }
  EFI_HII_HANDLE handle = FindFormSetPackageHandle(guid);
  if (handle == nullptr)
    return EFI_NOT_FOUND;
  OwnedFormSet parsed = TRY(ParseFormSet(handle, guid));
  if (parsed->forms.empty())
    return EFI_NOT_FOUND;
  TRY(sources.Append({std::move(parsed)}));
  return sources.back().formSet.get();
}

StatementRecord* FindStatement(FormSetRecord* formSet, const ImportEntry& entry) {
  const FormRecord* form = formSet != nullptr ? IdToForm(*formSet, entry.sourceFormId) : nullptr;
  if (form == nullptr)
    return nullptr;
  if (IsByQuestionId(entry))
    return FindQuestion(*formSet, form, entry.sourceQuestionId);
  const size_t ordinal = entry.sourceQuestionId;
  return ordinal < form->statements.size() ? form->statements[ordinal].get() : nullptr;
}

StatementRecord* FindSource(const ImportEntry& entry) {
  const EFI_GUID& guid = entry.sourceFormSetGuid;
  if (auto* own = FindStatement(FindOrParseSource(guid).ValueOr(nullptr), entry))
    return own->placeholder ? nullptr : own;
  // It may be one that the source has itself imported.
  StatementRecord* imported = FindStatement(FindLoadedFormSet(guid), entry);
  return imported != nullptr && imported->origin.formSet ? imported : nullptr;
}

// One pass of imports into one form set.
class ImportRun {
 public:
  ImportRun(FormSetRecord& target, IdRemapRecord& remap)
      : target_(target), copier_(target, remap) {}

  // Decides whether and where the entry is imported. A failure ends the run.
  EFI_STATUS Plan(const ImportEntry& entry);
  // An import that fails is left out.
  EFI_STATUS CarryOut();

 private:
  struct PlannedImport {
    ImportEntry entry;
    StatementRecord* source;
    FormRecord* form;
    EFI_QUESTION_ID questionId;
  };

  EFI_QUESTION_ID ChooseQuestionId(const ImportEntry& entry);
  Result<FormRecord*> ImportForm();

  FormSetRecord& target_;
  StatementCopier copier_;
  FormRecord* importForm_ = nullptr;
  Vector<PlannedImport> plan_;
};

EFI_STATUS ImportRun::Plan(const ImportEntry& entry) {
  StatementRecord* source = FindSource(entry);
  if (source == nullptr)
    return EFI_SUCCESS;
  const EFI_QUESTION_ID questionId = IsQuestion(*source) ? ChooseQuestionId(entry) : 0;
  if (IsQuestion(*source) && questionId == 0)
    return EFI_SUCCESS;

  FormRecord* form = entry.placeholder != nullptr  ? entry.placeholder->form
                     : entry.layoutQuestionId != 0 ? TRY(ImportForm())
                                                   : IdToForm(target_, entry.targetFormId);
  if (form == nullptr)
    return EFI_SUCCESS;
  if (questionId != 0)
    TRY(copier_.PromiseQuestionId(*source, questionId));
  return plan_.Append({entry, source, form, questionId});
}

// 0 if the id that it asks for is taken.
EFI_QUESTION_ID ImportRun::ChooseQuestionId(const ImportEntry& entry) {
  if (!IsByQuestionId(entry) || entry.targetQuestionId == ImportEntry::AnyFreeId)
    return copier_.LowestFreeQuestionId();
  const bool keepsOwnId = entry.targetQuestionId == 0;
  const EFI_QUESTION_ID wanted = keepsOwnId ? entry.sourceQuestionId : entry.targetQuestionId;
  if (copier_.IsQuestionIdFree(wanted))
    return wanted;
  // Within one form set its own id is bound to be taken.
  return keepsOwnId && entry.sourceFormSetGuid == target_.guid ? copier_.LowestFreeQuestionId() : 0;
}

// Holds the imports that are there only for the layout's expressions to test.
Result<FormRecord*> ImportRun::ImportForm() {
  for (EFI_FORM_ID id = 1; importForm_ == nullptr; ++id) {
    if (id == 0)
      return EFI_ABORTED;
    if (IdToForm(target_, id) == nullptr)
      importForm_ = TRY(CreateForm(target_, id));
  }
  return importForm_;
}

EFI_STATUS ImportRun::CarryOut() {
  for (const auto& [entry, source, form, questionId] : plan_) {
    if (Succeeded(copier_.Import(*source, *form, questionId, entry.placeholder)) &&
        entry.layoutQuestionId != 0)
      TRY(target_.importRemap.Append({entry.layoutQuestionId, questionId}));
  }
  return EFI_SUCCESS;
}

bool IsStale(const FormSetRecord* formSet) {
  return std::ranges::any_of(Browser().run.importSources, [formSet](const ImportSource& source) {
    return source.stale && source.formSet.get() == formSet;
  });
}

}  // namespace

EFI_STATUS ImportFormSetStatements(FormSetRecord& target) {
  const auto entries = TRY(ListImports(target));
  if (entries.empty())
    return EFI_NOT_FOUND;
  ImportRun run{target, *TRY(FindOrAddRemap(target))};
  EFI_STATUS status = EFI_SUCCESS;
  for (size_t index = 0; index < entries.size() && Succeeded(status); ++index)
    status = run.Plan(entries[index]);
  TRY(run.CarryOut());
  return status;
}

bool HasImportedStatement(const FormRecord& form) {
  return std::ranges::any_of(form.statements, [](const auto& statement) {
    return statement->origin.statement != nullptr;
  });
}

EFI_QUESTION_ID RemapQuestionId(const FormSetRecord& formSet, EFI_QUESTION_ID layoutQuestionId) {
  const auto* remap =
      std::ranges::find(formSet.importRemap, layoutQuestionId, &QuestionIdRemap::layoutQuestionId);
  return remap != formSet.importRemap.end() ? remap->questionId : 0;
}

bool HasStaleImport(const FormSetRecord& formSet) {
  return std::ranges::any_of(formSet.forms, [](const auto& form) {
    return std::ranges::any_of(form->statements, [](const auto& statement) {
      return statement->origin.formSet && IsStale(statement->origin.formSet.Get());
    });
  });
}

void ReleaseImportedFormSets() { Browser().run.importSources = {}; }

}  // namespace qyx::browser
