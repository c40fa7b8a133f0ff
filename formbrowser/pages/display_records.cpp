#include "formbrowser/pages/display_records.h"

#include "formbrowser/browser.h"
#include "formbrowser/imports/layout_hot_keys.h"
#include "formbrowser/imports/layout_queries.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/model/selection.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/pages/setup_menu.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_value.h"
#include "platform/runtime/list.h"

namespace qyx::browser {
namespace {

std::optional<uint32_t> PageIdOf(const FormRecord& form) {
  const auto& handles = Browser().run.handles;
  const auto* handle = std::ranges::find(handles, form.formSet->hiiHandle);
  if (handle == handles.end())
    return std::nullopt;
  return MakePageId(handle - handles.begin(), form.formId);
}

// A pool string; null only without memory.
char16_t* LoadText(const FormSetRecord& formSet, EFI_STRING_ID id) {
  return (id != 0 ? GetToken(id, formSet.hiiHandle) : String::From(u"")).ValueOr({}).Release();
}

char16_t* LoadStatementText(const FormRecord& form, EFI_STRING_ID id) {
  return form.isModal && IsSpecialId(id) ? GetSpecialString(SpecialId{id})
                                         : LoadText(*form.formSet, id);
}

char16_t* LoadTextTwo(const FormRecord& form, const StatementRecord& statement) {
  return statement.textTwo != 0 ? LoadStatementText(form, statement.textTwo) : nullptr;
}

EFI_IMAGE_INPUT* LoadImage(const FormRecord& form, EFI_IMAGE_ID id) {
  return form.isModal && IsSpecialId(id) ? GetSpecialImage(SpecialId{id})
                                         : LoadPoolImage(form.formSet->hiiHandle, id);
}

// Of a password the engines learn only whether it is set. That value owns its buffer.
HiiValue ValueForDisplay(const StatementRecord& statement) {
  HiiValue value = statement.hiiValue;
  if (!statement.IsPassword())
    return value;
  Bytes masked = Bytes::WithSize(value.bufferLen).ValueOr({});
  if (!QuestionText(statement).empty())
    (void)WriteAt(masked, 0, u' ');
  value.type = EFI_IFR_TYPE_STRING;
  value.bufferLen = static_cast<uint16_t>(masked.size());
  value.buffer = masked.Release();
  return value;
}

// Without memory the statement has no options.
void BuildOptionRecords(FormRecord& form, const StatementRecord& statement,
                        StatementDisplayRecord& record) {
  auto options = Vector<OptionDisplayRecord>::WithSize(statement.options.size());
  if (!options)
    return;
  for (const auto& option : statement.options) {
    if (EvaluateExpressionList(option->suppressExpressions, *form.formSet, &form) !=
        Visibility::Visible)
      continue;
    OptionDisplayRecord& shown = (*options)[record.optionCount++];
    shown.signature = OptionDisplayRecord::ValidSignature;
    shown.size = sizeof shown;
    shown.text = LoadText(*form.formSet, option->text);
    shown.image = LoadImage(form, option->imageId);
    shown.hiiValue = option->value;
    shown.isDefault = (option->flags & EFI_IFR_OPTION_DEFAULT) != 0;
    shown.isManufacturingDefault = (option->flags & EFI_IFR_OPTION_DEFAULT_MFG) != 0;
    shown.visible = 1;
  }
  record.options = options->Release();
}

void CopyPlainDisplayFields(const StatementRecord& statement, StatementDisplayRecord& record) {
  record.statementId = statement.statementId;
  record.operand = statement.operand;
  record.opCode = statement.opCode;
  record.locked = statement.locked;
  record.readOnly = (statement.questionFlags & EFI_IFR_FLAG_READ_ONLY) != 0;
  record.questionId = statement.questionId;
  record.varStoreId = statement.varStoreId;
  record.variableName = statement.variableName.data();
  record.varStoreInfo = statement.varStoreInfo;
  record.questionFlags = statement.questionFlags;
  record.flags = statement.flags;
  record.maxContainers = statement.maxContainers;
  record.minimum = statement.minimum;
  record.maximum = statement.maximum;
  record.step = statement.step;
  record.defaultId = statement.defaultId;
  record.refreshGuid = statement.refreshGuid;
  record.refreshInterval = statement.refreshInterval;
}

FormRecord* FindActiveForm(const FormAddress& address) {
  for (const FormSetRecord* formSet : Browser().run.activeFormSets) {
    if (formSet->hiiHandle == address.hiiHandle && formSet->guid == address.formSetGuid)
      return IdToForm(*formSet, address.formId);
  }
  return nullptr;
}

void LinkPagesOfHistory() {
  PageDisplayRecord* previous = nullptr;
  for (const auto& entry : ListOf{Browser().extension2.formViewHistory, &FormHistoryEntry::link}) {
    if (FormRecord* form = FindActiveForm(entry.Address()))
      form->page.previous = std::exchange(previous, &form->page);
  }
}

}  // namespace

EFI_STATUS BuildPageRecord(FormSetRecord& formSet, FormRecord& form) {
  auto statementIds = TRY(Vector<uint32_t>::WithSize(form.statements.size()));
  String title = TRY(GetToken(form.title, formSet.hiiHandle));

  PageDisplayRecord& page = form.page;
  const uint32_t pageId = PageIdOf(form).value_or(page.pageId);
  ReleasePageRecord(page);
  page = {};
  page.signature = PageDisplayRecord::ValidSignature;
  page.size = sizeof page;
  page.pageId = pageId;
  page.title = title.Release();
  page.statementIds = statementIds.Release();
  page.formSetGuid = formSet.guid;
  page.formId = form.formId;
  return EFI_SUCCESS;
}

EFI_STATUS BuildDisplayOrder(FormRecord& form) {
  if (form.statements.empty())
    return EFI_SUCCESS;
  if (!form.page.statementIds)
    return EFI_NOT_FOUND;

  FormSetRecord& formSet = *form.formSet;
  Vector<uint16_t> keys;
  Vector<uint32_t> ids;
  TRY(ids.Reserve(form.statements.size()));
  for (uint16_t ordinal = 0; const auto& statement : form.statements) {
    const StatementKey name = StatementKey::Of(*statement, ordinal++);
    const Visibility visibility =
        statement->placeholder ? Visibility::Suppressed
                               : EvaluateExpressionList(statement->conditions, formSet, &form);
    if (visibility < Visibility::Suppressed) {
      // Larger keys come first, and equal ones keep the order of the IFR.
      const uint16_t key = GetDisplayOrder(formSet.guid, name);
      const size_t position = std::ranges::upper_bound(keys, key, std::greater{}) - keys.begin();
      TRY(keys.Insert(position, key));
      TRY(ids.Insert(position, statement->statementId));
    }
    BuildStatementRecord(formSet, form, visibility, *statement);
  }
  form.page.statementCount = static_cast<uint32_t>(ids.size());
  FreePool(std::exchange(form.page.statementIds, ids.Release()));
  return EFI_SUCCESS;
}

EFI_STATUS RebuildFormRecords(FormRecord& form) {
  TRY(BuildPageRecord(*form.formSet, form));
  return BuildDisplayOrder(form);
}

void BuildStatementRecord(FormSetRecord& formSet, FormRecord& form, Visibility visibility,
                          StatementRecord& statement) {
  // A list that was never stored has no order yet.
  if (statement.operand == EFI_IFR_ORDERED_LIST_OP &&
      GetArrayData(statement.bufferValue, statement.valueType, 0) == 0)
    (void)GetQuestionDefault(formSet, form, statement, EFI_HII_DEFAULT_CLASS_STANDARD);

  StatementDisplayRecord record{};
  record.signature = StatementDisplayRecord::ValidSignature;
  record.size = sizeof record;
  record.pageId = form.page.pageId;
  record.formSetGuid = formSet.guid;
  record.formId = form.formId;
  CopyPlainDisplayFields(statement, record);
  record.grayedOut =
      visibility == Visibility::GrayedOut || statement.operand == EFI_IFR_SUBTITLE_OP;
  record.selectable = IsStatementSelectable(statement, visibility);
  record.prompt = LoadStatementText(form, statement.prompt);
  record.help = LoadStatementText(form, statement.help);
  record.textTwo = LoadTextTwo(form, statement);
  record.hiiValue = ValueForDisplay(statement);
  record.image = LoadImage(form, statement.imageId);
  BuildOptionRecords(form, statement, record);

  // Only now: a special id may have borrowed from the old record.
  ReleaseStatementRecord(statement.display);
  statement.display = record;
}

void RefreshStatementRecord(FormSetRecord&, FormRecord& form, StatementRecord& statement) {
  StatementDisplayRecord& record = statement.display;
  if (record.signature != StatementDisplayRecord::ValidSignature)
    return;
  ReleaseValue(record);
  record.hiiValue = ValueForDisplay(statement);
  FreePool(std::exchange(record.textTwo, LoadTextTwo(form, statement)));
}

bool IsStatementSelectable(const StatementRecord& statement, Visibility visibility) {
  if (visibility == Visibility::GrayedOut || statement.operand == EFI_IFR_SUBTITLE_OP ||
      statement.locked || (statement.questionFlags & EFI_IFR_FLAG_READ_ONLY) != 0)
    return false;
  return statement.questionId != 0 || statement.operand == EFI_IFR_RESET_BUTTON_OP;
}

void ReleaseFormRecords(FormRecord& form) {
  ReleasePageRecord(form.page);
  for (const auto& statement : form.statements)
    ReleaseStatementRecord(statement->display);
}

void ReleaseAllPages() {
  BrowserPrivateData& browser = Browser();
  for (const FormSetRecord* formSet : browser.run.activeFormSets) {
    for (const auto& form : formSet->forms) {
      if (form->page.signature == PageDisplayRecord::ValidSignature)
        ReleaseFormRecords(*form);
    }
  }
  browser.run.pageIds = {};
  FreeHotKeys(browser.run.hotKeys, browser.run.hotKeyCount);
}

EFI_STATUS RebuildAllPages() {
  const ScopedValue language{Browser().heldLanguage, PlatformLanguage{}};
  ReleaseAllPages();
  for (FormSetRecord* formSet : Browser().run.activeFormSets) {
    for (const auto& form : formSet->forms)
      TRY(BuildPageRecord(*formSet, *form));
  }
  if (const Selection* selection = Browser().run.currentSelection; selection && selection->form)
    TRY(BuildDisplayOrder(*selection->form));
  LinkPagesOfHistory();
  return RebuildPageIds();
}

EFI_STATUS RebuildPageIds() {
  Vector<uint32_t> pageIds;
  for (const FormSetRecord* formSet : Browser().run.activeFormSets) {
    for (const auto& form : formSet->forms)
      TRY(pageIds.Append(PageIdOf(*form).value_or(form->page.pageId)));
  }
  Browser().run.pageIds = std::move(pageIds);
  return EFI_SUCCESS;
}

void FreeHotKeys(HotKeyEntry*& entries, uint32_t& count) {
  for (HotKeyEntry& entry : std::span{entries, std::exchange(count, 0)})
    ReleaseHotKey(entry);
  FreeAndClear(entries);
}

}  // namespace qyx::browser
