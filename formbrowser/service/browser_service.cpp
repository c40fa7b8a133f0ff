#include "formbrowser/service/browser_service.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/callbacks.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/pages/setup_menu.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"

namespace qyx::browser {
namespace {

template <typename Record>
EFI_STATUS HandOut(const Record& record, Record** copy) {
  if (!copy)
    return EFI_INVALID_PARAMETER;
  *copy = TRY(Make<Record>(record)).release();
  return EFI_SUCCESS;
}

template <typename Item, typename Count>
EFI_STATUS HandOut(Vector<Item> items, Count* count, Item** array) {
  if (!count || !array)
    return EFI_INVALID_PARAMETER;
  *count = static_cast<Count>(items.size());
  *array = items.Release();
  return EFI_SUCCESS;
}

// Two form sets of one HII handle can have the same page ids; the one on display wins.
Result<FormRecord*> FindForm(uint32_t pageId) {
  const PageDisplayRecord* current = Browser().service.currentPage;
  const Selection* selection = Browser().run.currentSelection;
  if (current && current->pageId == pageId && selection && selection->form &&
      &selection->form->page == current)
    return selection->form;
  if (FormRecord* form = FindFormByPageId(pageId))
    return form;
  return EFI_NOT_FOUND;
}

// Pages

EFI_STATUS HandOutRebuiltPage(FormRecord& form, PageDisplayRecord** page) {
  TRY(RebuildFormRecords(form));
  return HandOut(form.page, page);
}

EFI_STATUS EFIAPI GetPageData(BrowserServiceProtocol*, uint32_t pageId, PageDisplayRecord** page) {
  const PageDisplayRecord* current = Browser().service.currentPage;
  if (current && current->pageId == pageId)
    return HandOut(*current, page);
  return HandOutRebuiltPage(*TRY(FindForm(pageId)), page);
}

EFI_STATUS EFIAPI GetPageIds(BrowserServiceProtocol*, uint32_t* count, uint32_t** pageIds) {
  if (Browser().run.pageIds.empty())
    return EFI_NOT_FOUND;
  return HandOut(TRY(Browser().run.pageIds.Clone()), count, pageIds);
}

// Loads a form set that is not on display, and lets its driver prepare one form.
Result<FormRecord*> OpenOtherForm(const EFI_GUID& guid, EFI_FORM_ID formId) {
  const FormSetRecord* loaded = FindLoadedFormSet(guid);
  EFI_HII_HANDLE handle = loaded ? loaded->hiiHandle : FormSetGuidToHiiHandle(guid);
  if (!handle)
    return EFI_NOT_FOUND;
  const FormSetWatch formSet{TRY(LoadFormSet(handle, guid))};
  for (const auto& form : formSet->forms)
    TRY(BuildPageRecord(*formSet.Get(), *form));
  TRY(RebuildPageIds());

  Selection selection;
  selection.GoTo({handle, guid, formId}, 0);
  selection.formSet = formSet.Get();
  selection.form = IdToForm(*formSet.Get(), formId);
  for (const auto action : {EFI_BROWSER_ACTION_FORM_OPEN, EFI_BROWSER_ACTION_RETRIEVE}) {
    if (formSet && selection.form)
      (void)ProcessCallBackFunction(selection, *formSet.Get(), *selection.form, nullptr, action);
  }
  if (!formSet || !selection.form)
    return EFI_NOT_FOUND;
  return selection.form;
}

EFI_STATUS EFIAPI GetPageDataByFormSet(BrowserServiceProtocol* self, const EFI_GUID* formSetGuid,
                                       uint16_t formId, PageDisplayRecord** page) {
  if (!self || !formSetGuid || formId == 0 || !page)
    return EFI_INVALID_PARAMETER;
  const EFI_GUID guid = *formSetGuid;
  const PageDisplayRecord* current = Browser().service.currentPage;
  if (current && current->formId == formId && current->formSetGuid == guid)
    return HandOut(*current, page);

  const FormSetRecord* formSet = Browser().run.currentFormSet;
  FormRecord* form = formSet && formSet->guid == guid ? IdToForm(*formSet, formId)
                                                      : TRY(OpenOtherForm(guid, formId));
  return form ? HandOutRebuiltPage(*form, page) : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI GetSetupMenuInfo(BrowserServiceProtocol*, SetupMenuInfo** menu) {
  if (!menu)
    return EFI_INVALID_PARAMETER;
  *menu = TRY(MakeSetupMenuInfo()).release();
  return EFI_SUCCESS;
}

// Statements

EFI_STATUS EFIAPI GetStatementById(BrowserServiceProtocol*, uint32_t pageId, uint32_t statementId,
                                   StatementDisplayRecord** record) {
  const StatementRecord* statement = GetStatementByIndex(*TRY(FindForm(pageId)), statementId);
  return statement ? HandOut(statement->display, record) : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI GetStatementByQuestionId(BrowserServiceProtocol*, uint32_t pageId,
                                           uint16_t questionId, StatementDisplayRecord** record) {
  const StatementRecord* question = IdToQuestion2(*TRY(FindForm(pageId)), questionId);
  return question ? HandOut(question->display, record) : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI GetQuestionIds(BrowserServiceProtocol*, uint32_t pageId, uint32_t* count,
                                 uint16_t** questionIds) {
  Vector<uint16_t> ids;
  for (const auto& statement : TRY(FindForm(pageId))->statements) {
    if (statement->questionId != 0)
      TRY(ids.Append(statement->questionId));
  }
  return HandOut(std::move(ids), count, questionIds);
}

EFI_STATUS EFIAPI GetQuestionDefaults(BrowserServiceProtocol*, uint32_t pageId, uint16_t questionId,
                                      uint32_t* count, QuestionDefaultRecord** defaults) {
  static constexpr EFI_DEFAULT_ID Ids[] = {EFI_HII_DEFAULT_CLASS_STANDARD,
                                           EFI_HII_DEFAULT_CLASS_MANUFACTURING,
                                           EFI_HII_DEFAULT_CLASS_SAFE};
  TRY(HandOut(Vector<QuestionDefaultRecord>{}, count, defaults));
  if (questionId == 0)
    return EFI_SUCCESS;
  FormRecord& form = *TRY(FindForm(pageId));
  StatementRecord* question = IdToQuestion2(form, questionId);
  if (!question)
    return EFI_NOT_FOUND;

  // The question's own buffer gets its value back, so the records have theirs in the same block.
  const SavedValue saved = TRY(SavedValue::Of(*question));
  const ByteSpan buffer = question->bufferValue;
  constexpr size_t RecordsSize = std::size(Ids) * sizeof(QuestionDefaultRecord);
  Bytes block = TRY(Bytes::WithSize(RecordsSize + std::size(Ids) * buffer.size()));
  auto* records = reinterpret_cast<QuestionDefaultRecord*>(block.data());

  for (const EFI_DEFAULT_ID id : Ids) {
    if (Succeeded(GetQuestionDefault(*form.formSet, form, *question, id))) {
      HiiValue value = question->hiiValue;
      if (value.buffer)
        value.buffer = &block[RecordsSize + *count * buffer.size()];
      if (!question->IsPassword())
        std::ranges::copy(buffer, value.buffer);
      records[(*count)++] = {QuestionDefaultRecord::ValidSignature, sizeof *records, pageId,
                             questionId, value};
    }
    saved.Restore(*question);
  }
  if (*count == 0)
    return EFI_NOT_FOUND;
  *defaults = reinterpret_cast<QuestionDefaultRecord*>(block.Release());
  return EFI_SUCCESS;
}

// The setup utility's driver carries edits from one of its form sets to another when it is opened.
EFI_STATUS ReloadSetupUtilityValues() {
  for (const FormSetWatch& formSet : TRY(WatchLoadedFormSets())) {
    if (!formSet || !formSet->IsSetupUtility() || !formSet->configAccess)
      continue;
    NotifyFormSetDriver(*formSet.Get(), EFI_BROWSER_ACTION_FORM_OPEN);
    if (formSet)
      (void)LoadFormSetValues(*formSet.Get());
  }
  return EFI_SUCCESS;
}

EFI_STATUS AppendChangedQuestions(FormRecord& form, Vector<StatementDisplayRecord>& changed) {
  for (const auto& question : form.statements) {
    if (!question->valueChanged ||
        (question->vendorAttributes & VendorIfrQuestionAttributes::NotListedAsChanged) != 0)
      continue;
    const Visibility visibility =
        EvaluateExpressionList(question->conditions, *form.formSet, &form);
    BuildStatementRecord(*form.formSet, form, visibility, *question);
    TRY(changed.Append(question->display));
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetChangedQuestions(BrowserServiceProtocol*, uint32_t* count,
                                      StatementDisplayRecord** statements) {
  if (!count || !statements)
    return EFI_INVALID_PARAMETER;
  TRY(ReloadSetupUtilityValues());
  UpdateValueChangedFlags(nullptr, nullptr, BrowserScope::System);

  Vector<StatementDisplayRecord> changed;
  for (const FormSetRecord* formSet : Browser().run.loadedFormSets) {
    for (const auto& form : formSet->forms)
      TRY(AppendChangedQuestions(*form, changed));
  }
  *count = 0;
  return changed.empty() ? EFI_SUCCESS : HandOut(std::move(changed), count, statements);
}

EFI_STATUS EFIAPI LookupQuestionData(BrowserServiceProtocol*, QuestionDataRequest* request) {
  if (!request)
    return EFI_INVALID_PARAMETER;
  request->formSetProperties = request->formProperties = nullptr;
  request->statementProperties = request->optionProperties = nullptr;

  FormSetRecord* formSet = FindLoadedFormSet(request->formSetGuid);
  if (!formSet)
    return EFI_NOT_FOUND;
  request->formSetProperties = formSet->styleProperties.Head();
  request->hiiHandle = formSet->hiiHandle;

  FormRecord* form = IdToForm(*formSet, request->formId);
  if (!form)
    return EFI_SUCCESS;
  request->formProperties = form->styleProperties.Head();

  StatementRecord* statement = GetStatementByIndex(*form, request->statementId);
  if (!statement || request->statementId == QuestionDataRequest::NoStatement)
    return EFI_SUCCESS;
  request->statementProperties = statement->styleProperties.Head();

  for (const auto& option : statement->options) {
    if (option->value.value.u64 == request->optionValue) {
      request->optionProperties = option->styleProperties.Head();
      break;
    }
  }
  return EFI_SUCCESS;
}

// Storages

EFI_STATUS EFIAPI GetVarStoreInfo(BrowserServiceProtocol*, uint32_t pageId, uint16_t varStoreId,
                                  VarStoreInfoRecord** info) {
  const FormSetStorage* reference =
      FindStorageReference(*TRY(FindForm(pageId))->formSet, varStoreId);
  if (!reference)
    return EFI_NOT_FOUND;
  BrowserStorage& storage = *reference->storage;
  VarStoreInfoRecord record{};
  record.signature = VarStoreInfoRecord::ValidSignature;
  record.size = sizeof record;
  record.pageId = pageId;
  record.type = storage.type;
  record.varStoreId = varStoreId;
  record.guid = storage.guid;
  record.name = storage.IsBlock() ? storage.name.CString() : nullptr;
  record.storageSize = storage.size;
  record.buffer = storage.buffer.data();
  record.editBuffer = storage.editBuffer.data();
  record.attributes = storage.attributes;
  record.configHdr = storage.configHdr.data();
  record.configRequest = storage.configRequest.data();
  return HandOut(record, info);
}

EFI_STATUS EFIAPI GetVarStoreIds(BrowserServiceProtocol*, uint32_t pageId, size_t* count,
                                 uint16_t** varStoreIds) {
  Vector<uint16_t> ids;
  for (const FormSetStorage& reference : TRY(FindForm(pageId))->formSet->storages)
    TRY(ids.Append(reference.varStoreId));
  return HandOut(std::move(ids), count, varStoreIds);
}

// Engines, consoles and events

EFI_STATUS EFIAPI GetConsoleDevices(BrowserServiceProtocol*, int32_t engineNumber, uint32_t* count,
                                    BrowserConsoleDevice** consoles) {
  if (Browser().engines.Consoles().empty())
    return EFI_NOT_FOUND;
  Vector<BrowserConsoleDevice> matching;
  for (const auto& console : Browser().engines.Consoles()) {
    if (engineNumber == BrowserServiceProtocol::AllEngines || console->engineNumber == engineNumber)
      TRY(matching.Append(*console));
  }
  // The zeroed record stays in the block, but is not counted.
  TRY(matching.Append({}));
  matching.TakeLast();
  return HandOut(std::move(matching), count, consoles);
}

EFI_STATUS EFIAPI GetEngineIds(BrowserServiceProtocol* self, uint32_t* count,
                               uint32_t** engineNumbers) {
  if (!self || !count || !engineNumbers)
    return EFI_INVALID_PARAMETER;
  Vector<uint32_t> numbers;
  for (uint32_t number = 1; number <= Browser().engines.EngineCount(); ++number)
    TRY(numbers.Append(number));
  return numbers.empty() ? EFI_NOT_FOUND : HandOut(std::move(numbers), count, engineNumbers);
}

// An engine could do nothing about a failure.
EFI_STATUS EFIAPI SendEvent(BrowserServiceProtocol*, const DisplayEvent* event) {
  if (event)
    (void)BrowserEvents().queue.QueueDisplayEvent(*event);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RegisterTimer(BrowserServiceProtocol* self, const DisplayEvent* event,
                                uint64_t interval) {
  constexpr uint64_t NanosecondsPerUnit = 100;
  if (!self || !event)
    return EFI_INVALID_PARAMETER;
  // An interval too long to count in nanoseconds is as good as never, not one that wraps round.
  const uint64_t nanoseconds =
      interval > UINT64_MAX / NanosecondsPerUnit ? UINT64_MAX : interval * NanosecondsPerUnit;
  return BrowserEvents().timers.AddTimerRecord(*event, nanoseconds);
}

EFI_STATUS EFIAPI Reserved(BrowserServiceProtocol*) { return EFI_SUCCESS; }

}  // namespace

BrowserServiceProtocol MakeBrowserService() {
  return {
      .size = sizeof(BrowserServiceProtocol),
      .GetPageData = GetPageData,
      .GetPageIds = GetPageIds,
      .GetStatementById = GetStatementById,
      .GetStatementByQuestionId = GetStatementByQuestionId,
      .GetQuestionIds = GetQuestionIds,
      .GetQuestionDefaults = GetQuestionDefaults,
      .GetVarStoreInfo = GetVarStoreInfo,
      .GetVarStoreIds = GetVarStoreIds,
      .reserved1 = {Reserved, Reserved, Reserved},
      .GetConsoleDevices = GetConsoleDevices,
      .GetEngineIds = GetEngineIds,
      .GetSetupMenuInfo = GetSetupMenuInfo,
      .reserved2 = Reserved,
      .SendEvent = SendEvent,
      .RegisterTimer = RegisterTimer,
      .LookupQuestionData = LookupQuestionData,
      .GetChangedQuestions = GetChangedQuestions,
      .GetPageDataByFormSet = GetPageDataByFormSet,
  };
}

}  // namespace qyx::browser
