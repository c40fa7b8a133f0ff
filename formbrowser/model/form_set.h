// The model of a form set: its forms, their statements, and the options and defaults of questions.
// Each record owns what lies below it, and none moves once it is made.
#pragma once

#include <array>

#include "formbrowser/model/expression.h"
#include "formbrowser/model/hash_index.h"
#include "formbrowser/model/import_entry.h"
#include "formbrowser/model/storage_record.h"
#include "include/display_records.h"
#include "platform/runtime/guard.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::browser {

// A UEFI list, because the display engines walk it.
class StylePropertyList : Pinned {
 public:
  StylePropertyList();
  ~StylePropertyList();

  EFI_STATUS Append(const StyleProperty& property);
  EFI_STATUS AppendAll(const StylePropertyList& other);
  LIST_ENTRY* Head() { return &head_; }

 private:
  LIST_ENTRY head_;
};

// A pointer to a form set that turns null when the form set is destroyed. Drivers can bring that
// about from any callback, by removing their package or by calling SendForm.
class FormSetWatch {
 public:
  explicit FormSetWatch(FormSetRecord* formSet = nullptr);
  FormSetWatch(const FormSetWatch& other) : FormSetWatch(other.formSet_) {}
  FormSetWatch& operator=(const FormSetWatch& other);
  ~FormSetWatch();

  FormSetRecord* Get() const { return formSet_; }
  FormSetRecord* operator->() const { return formSet_; }
  explicit operator bool() const { return formSet_ != nullptr; }

 private:
  friend struct FormSetRecord;

  void Watch(FormSetRecord* formSet);

  FormSetRecord* formSet_ = nullptr;
  FormSetWatch* previous_ = nullptr;
  FormSetWatch* next_ = nullptr;
};

// Where an imported statement came from. `form` and `statement` are valid as long as `formSet` is.
struct ImportOrigin {
  FormSetWatch formSet;
  FormRecord* form = nullptr;
  StatementRecord* statement = nullptr;
};

struct QuestionOption {
  const EFI_IFR_OP_HEADER* opCode = nullptr;
  EFI_STRING_ID text = 0;
  uint8_t flags = 0;  // EFI_IFR_OPTION_*
  HiiValue value{};   // widened to 64 bits; never has a buffer
  EFI_IMAGE_ID imageId = 0;
  ExpressionList suppressExpressions;
  StylePropertyList styleProperties;
};

struct QuestionDefault {
  EFI_DEFAULT_ID defaultId = 0;
  OwnedValue value;
  ExpressionRecord* valueExpression = nullptr;  // the form's; wins over `value`
};

struct DefaultStore {
  EFI_DEFAULT_ID defaultId = 0;
  EFI_STRING_ID name = 0;
};

// A statement, or a question if it has a question id.
struct StatementRecord {
  StatementRecord() = default;
  ~StatementRecord();

  bool HasCallback() const { return (questionFlags & EFI_IFR_FLAG_CALLBACK) != 0; }
  bool IsPassword() const { return operand == EFI_IFR_PASSWORD_OP; }
  bool HoldsText() const { return operand == EFI_IFR_STRING_OP || IsPassword(); }
  bool IsDateOrTime() const { return operand == EFI_IFR_DATE_OP || operand == EFI_IFR_TIME_OP; }
  // Its storage has an edit copy, as every kind has but a plain EFI variable.
  bool HasEditCopy() const { return storage && storage->type != StorageType::EfiVariable; }

  FormRecord* form = nullptr;  // null outside any form
  uint32_t statementId = 0;    // counts the statements of the form set from 0
  uint8_t operand = 0;         // EFI_IFR_*_OP
  const EFI_IFR_OP_HEADER* opCode = nullptr;
  EFI_STRING_ID prompt = 0;
  EFI_STRING_ID help = 0;
  EFI_STRING_ID textTwo = 0;
  EFI_IMAGE_ID imageId = 0;
  uint16_t fakeQuestionId = 0;  // counts subtitles, texts and reset buttons from 1
  uint8_t flags = 0;            // the opcode's own
  bool locked = false;
  StatementRecord* parent = nullptr;  // the question whose scope encloses it

  EFI_QUESTION_ID questionId = 0;  // set it before the statement joins a form
  uint8_t questionFlags = 0;       // EFI_IFR_FLAG_*
  uint32_t vendorAttributes = 0;   // see VendorIfrQuestionAttributes
  EFI_VARSTORE_ID varStoreId = 0;
  BrowserStorage* storage = nullptr;
  uint16_t varStoreInfo = 0;  // offset into the storage, or string id of the name
  uint16_t storageWidth = 0;
  String variableName;  // of a named value or an EFI variable

  // Strings, passwords and ordered lists keep their value in `bufferValue`, to which `hiiValue`
  // points. See CreateValueBuffer and SetQuestionText.
  HiiValue hiiValue{};
  Vector<uint8_t> bufferValue;
  TempString valueText;  // the HII string that `hiiValue` names
  bool valueChanged = false;

  uint8_t valueType = 0;  // of the elements of an ordered list
  uint8_t maxContainers = 0;
  uint64_t minimum = 0;
  uint64_t maximum = 0;
  uint64_t step = 0;
  EFI_STRING_ID questionConfig = 0;  // of an action
  EFI_DEFAULT_ID defaultId = 0;      // of a reset button
  EFI_GUID refreshGuid{};
  uint8_t refreshInterval = 0;  // in seconds
  Vector<QuestionDefault> defaults;
  Vector<Owned<QuestionOption>> options;

  Expressions inconsistentChecks;
  Expressions noSubmitChecks;
  Expressions warningChecks;
  // The form owns these.
  ExpressionList conditions;
  ExpressionRecord* valueExpression = nullptr;
  ExpressionRecord* readExpression = nullptr;
  ExpressionRecord* writeExpression = nullptr;

  StatementDisplayRecord display{};
  StylePropertyList styleProperties;

  ImportOrigin origin;                   // of an imported statement
  Owned<ImportPlaceholder> placeholder;  // of one that stands for an import
};

struct FormRecord {
  FormRecord() = default;
  ~FormRecord();

  FormSetRecord* formSet = nullptr;
  EFI_FORM_ID formId = 0;
  EFI_STRING_ID title = 0;
  bool isStandard = true;  // a form map is only if one of its methods is the standard one
  EFI_IMAGE_ID imageId = 0;
  bool isModal = false;
  bool locked = false;
  EFI_GUID refreshGuid{};

  Expressions expressions;  // rules, conditions, and value, read and write expressions
  // In IFR order. Change the list only with InsertStatement.
  Vector<Owned<StatementRecord>> statements;
  Vector<ConfigRequestRecord> configRequests;
  ExpressionList suppressExpressions;

  PageDisplayRecord page{};
  StylePropertyList styleProperties;
};

// A goto statement to another form set, which the browser made for a link group.
struct FormSetLink {
  StatementRecord* statement = nullptr;
  EFI_IFR_REF4 opCode{};
  TempString prompt;
  TempString help;
  TempString devicePath;
};

struct FormSetRecord {
  static constexpr size_t BannerLines = 6;
  static constexpr size_t BannerColumns = 3;

  FormSetRecord() = default;
  ~FormSetRecord();

  std::span<const EFI_GUID> ClassGuids() const { return {classGuids.data(), classGuidCount}; }
  bool IsSetupUtility() const;  // its first class is SetupUtilityClassGuid
  bool ConfirmsExit() const;    // its first class is ConfirmExitClassGuid

  EFI_HII_HANDLE hiiHandle = nullptr;
  EFI_HANDLE driverHandle = nullptr;
  EFI_HII_CONFIG_ACCESS_PROTOCOL* configAccess = nullptr;
  Vector<uint8_t> ifr;  // from the FORM_SET opcode on; the opcode pointers point into it
  bool valuesLoaded = false;

  EFI_GUID guid{};
  EFI_STRING_ID title = 0;
  EFI_STRING_ID help = 0;
  EFI_IMAGE_ID imageId = 0;
  uint8_t classGuidCount = 0;
  std::array<EFI_GUID, 3> classGuids{};
  uint16_t formSetClass = 0;
  uint16_t subClass = 0;
  EFI_STRING_ID banners[BannerLines][BannerColumns]{};

  Vector<FormSetStorage> storages;
  Vector<DefaultStore> defaultStores;
  Expressions expressions;  // the conditions around forms
  Vector<Owned<FormRecord>> forms;
  Vector<Owned<StatementRecord>> statementsOutsideForms;
  StylePropertyList styleProperties;
  Vector<Owned<FormSetLink>> links;
  Vector<QuestionIdRemap> importRemap;

  uint32_t nextStatementId = 0;
  uint16_t nextFakeQuestionId = 1;

  // The questions of all forms in order, for IdToQuestion, which rebuilds them when they are stale.
  struct {
    Vector<StatementRecord*> questions;
    HashIndex byId;
    bool stale = true;
  } questionIndex;

  FormSetWatch* watches = nullptr;
};

// A form set belongs to nobody until DestroyFormSet, whichever lists it is on.
Result<FormSetRecord*> CreateFormSet();
// Also takes it off the browser's lists, and clears the browser's pointers into it. Ignores null.
void DestroyFormSet(FormSetRecord* formSet);

struct FormSetDestroyer {
  void operator()(FormSetRecord* formSet) const { DestroyFormSet(formSet); }
};
using OwnedFormSet = std::unique_ptr<FormSetRecord, FormSetDestroyer>;

// Appends an empty standard form.
Result<FormRecord*> CreateForm(FormSetRecord& formSet, EFI_FORM_ID formId);
void DestroyForm(FormSetRecord& formSet, FormRecord& form);

// An empty statement with the next statement id, not yet in any form.
Result<Owned<StatementRecord>> AllocStatement(FormSetRecord& formSet);
// Puts it directly after `after`, or last.
Result<StatementRecord*> InsertStatement(FormRecord& form, Owned<StatementRecord> statement,
                                         const StatementRecord* after = nullptr);

// Gives a string, password or ordered list its zeroed buffer for `storageWidth` bytes, and the
// first two their temporary string. Sets the type of its value.
EFI_STATUS CreateValueBuffer(FormSetRecord& formSet, StatementRecord& question);

// The text of a string or password question.
StringView QuestionText(const StatementRecord& question);

// Frees a block of pool, and forgets it.
template <typename T>
void FreeAndClear(T*& block) {
  FreePool(std::exchange(block, nullptr));
}

// Free what the records that the engines read hold. A password's value is a copy that only they
// were given.
void ReleaseValue(StatementDisplayRecord& record);
void ReleasePageRecord(PageDisplayRecord& page);
void ReleaseStatementRecord(StatementDisplayRecord& record);

}  // namespace qyx::browser
