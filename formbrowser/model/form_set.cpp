#include "formbrowser/model/form_set.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/links.h"
#include "include/form_set_classes.h"
#include "platform/runtime/list.h"

namespace qyx::browser {
namespace {

template <typename Record>
size_t PositionOf(const Vector<Owned<Record>>& records, const Record* record) {
  return std::ranges::find(records, record, &Owned<Record>::get) - records.begin();
}

// The pages of the history point at each other, across form sets.
void ForgetAsPreviousPage(const FormSetRecord& formSet) {
  for (const FormSetRecord* other : Browser().run.activeFormSets) {
    for (const auto& form : other->forms) {
      PageDisplayRecord*& previous = form->page.previous;
      if (previous && std::ranges::any_of(
                          formSet.forms, [&](const auto& gone) { return &gone->page == previous; }))
        previous = nullptr;
    }
  }
}

}  // namespace

StylePropertyList::StylePropertyList() { InitializeList(head_); }

StylePropertyList::~StylePropertyList() {
  for (StyleProperty& property : ListOf{head_, &StyleProperty::link})
    FreePool(&property);
}

EFI_STATUS StylePropertyList::Append(const StyleProperty& property) {
  AppendToList(head_, TRY(Make<StyleProperty>(property)).release()->link);
  return EFI_SUCCESS;
}

EFI_STATUS StylePropertyList::AppendAll(const StylePropertyList& other) {
  for (const StyleProperty& property : ListOf{other.head_, &StyleProperty::link})
    TRY(Append(property));
  return EFI_SUCCESS;
}

FormSetWatch::FormSetWatch(FormSetRecord* formSet) { Watch(formSet); }
FormSetWatch::~FormSetWatch() { Watch(nullptr); }

FormSetWatch& FormSetWatch::operator=(const FormSetWatch& other) {
  if (this != &other)
    Watch(other.formSet_);
  return *this;
}

// Each form set has a list of the watches on it.
void FormSetWatch::Watch(FormSetRecord* formSet) {
  if (formSet_) {
    (previous_ ? previous_->next_ : formSet_->watches) = next_;
    if (next_)
      next_->previous_ = previous_;
  }
  formSet_ = formSet;
  previous_ = nullptr;
  next_ = formSet ? std::exchange(formSet->watches, this) : nullptr;
  if (next_)
    next_->previous_ = this;
}

void ReleaseValue(StatementDisplayRecord& record) {
  if (record.operand == EFI_IFR_PASSWORD_OP)
    FreeAndClear(record.hiiValue.buffer);
}

void ReleasePageRecord(PageDisplayRecord& page) {
  page.signature = 0;
  page.statementCount = 0;
  page.hotKeys = nullptr;
  FreeAndClear(page.title);
  FreeAndClear(page.statementIds);
}

void ReleaseStatementRecord(StatementDisplayRecord& record) {
  FreeAndClear(record.prompt);
  FreeAndClear(record.help);
  FreeAndClear(record.textTwo);
  FreePoolImage(record.image);
  ReleaseValue(record);
  for (OptionDisplayRecord& option : std::span{record.options, record.optionCount}) {
    FreePool(option.text);
    FreePoolImage(option.image);
  }
  record.optionCount = 0;
  FreeAndClear(record.options);
}

StatementRecord::~StatementRecord() {
  if (Browser().service.currentStatement == &display)
    Browser().service.currentStatement = nullptr;
  ReleaseStatementRecord(display);
  if (IsPassword())
    bufferValue.Wipe();
}

FormRecord::~FormRecord() {
  if (Browser().service.currentPage == &page)
    Browser().service.currentPage = nullptr;
  ReleasePageRecord(page);
}

FormSetRecord::~FormSetRecord() {
  while (watches)
    watches->Watch(nullptr);
  for (const FormSetStorage& reference : storages)
    --reference.storage->referenceCount;
}

bool FormSetRecord::IsSetupUtility() const { return classGuids[0] == SetupUtilityClassGuid; }
bool FormSetRecord::ConfirmsExit() const { return classGuids[0] == ConfirmExitClassGuid; }

Result<FormSetRecord*> CreateFormSet() { return TRY(Make<FormSetRecord>()).release(); }

void DestroyFormSet(FormSetRecord* formSet) {
  if (!formSet)
    return;
  BrowserPrivateData& browser = Browser();
  auto isThisOne = [formSet](const FormSetRecord* other) { return other == formSet; };
  browser.run.loadedFormSets.RemoveIf(isThisOne);
  browser.run.activeFormSets.RemoveIf(isThisOne);
  if (browser.run.currentFormSet == formSet)
    browser.run.currentFormSet = nullptr;
  ForgetAsPreviousPage(*formSet);
  (void)UnregisterPageHandle(formSet->hiiHandle);
  PoolDeleter{}(formSet);
}

Result<FormRecord*> CreateForm(FormSetRecord& formSet, EFI_FORM_ID formId) {
  TRY(formSet.forms.Append(TRY(Make<FormRecord>())));
  FormRecord& form = *formSet.forms.back();
  form.formSet = &formSet;
  form.formId = formId;
  return &form;
}

void DestroyForm(FormSetRecord& formSet, FormRecord& form) {
  formSet.questionIndex.stale = true;
  formSet.links.RemoveIf([&](const auto& link) { return link->statement->form == &form; });
  formSet.forms.Remove(PositionOf(formSet.forms, &form));
}

Result<Owned<StatementRecord>> AllocStatement(FormSetRecord& formSet) {
  auto statement = TRY(Make<StatementRecord>());
  statement->statementId = formSet.nextStatementId++;
  return statement;
}

Result<StatementRecord*> InsertStatement(FormRecord& form, Owned<StatementRecord> statement,
                                         const StatementRecord* after) {
  StatementRecord* inserted = statement.get();
  inserted->form = &form;
  form.formSet->questionIndex.stale = true;
  const size_t position = after ? PositionOf(form.statements, after) + 1 : form.statements.size();
  TRY(form.statements.Insert(position, std::move(statement)));
  return inserted;
}

EFI_STATUS CreateValueBuffer(FormSetRecord& formSet, StatementRecord& question) {
  // A text that fills its storage is still terminated.
  const size_t size = question.storageWidth + (question.HoldsText() ? sizeof(char16_t) : 0);
  if (size > UINT16_MAX)
    return EFI_INVALID_PARAMETER;
  question.bufferValue = TRY(Bytes::WithSize(size));
  question.hiiValue = MakeNumber(EFI_IFR_TYPE_BUFFER, 0);
  if (question.HoldsText()) {
    question.valueText = TRY(NewTempString(u"", formSet.hiiHandle));
    question.hiiValue = MakeStringId(question.valueText.Id());
  }
  question.hiiValue.buffer = question.bufferValue.data();
  question.hiiValue.bufferLen = static_cast<uint16_t>(size);
  return EFI_SUCCESS;
}

Result<ExpressionRecord*> CreateExpression(Expressions& owner, ExpressionType type,
                                           const EFI_IFR_OP_HEADER* opCode) {
  TRY(owner.Append(TRY(Make<ExpressionRecord>())));
  ExpressionRecord& expression = *owner.back();
  expression.type = type;
  expression.opCode = opCode;
  return &expression;
}

StringView QuestionText(const StatementRecord& question) {
  return ViewOf(reinterpret_cast<const char16_t*>(question.bufferValue.data()),
                question.bufferValue.size() / sizeof(char16_t));
}

}  // namespace qyx::browser
