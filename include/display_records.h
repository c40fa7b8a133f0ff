// What the display engines see of the form browser's forms. `BrowserServiceProtocol` hands out pool
// copies of these records. The strings, images and arrays that a copy points to stay the browser's,
// and are valid until it rebuilds that page or `SendForm` returns.
#pragma once

#include "include/hii_value.h"
#include "include/hot_key.h"
#include "include/layout_package.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx {

// A page is a form. Its id holds the index of its HII handle in the array given to `SendForm` in
// the high half, and the form id in the low half.
constexpr uint32_t MakePageId(size_t handleIndex, uint16_t formId) {
  return static_cast<uint32_t>(handleIndex << 16) | formId;
}
constexpr uint16_t HandleIndexOfPage(uint32_t pageId) {
  return static_cast<uint16_t>(pageId >> 16);
}
constexpr uint16_t FormIdOfPage(uint32_t pageId) { return static_cast<uint16_t>(pageId); }

struct PageDisplayRecord {
  static constexpr Signature ValidSignature = "QFPG"_signature;

  Signature signature;
  uint32_t size;
  uint32_t pageId;
  char16_t* title;
  EFI_IMAGE_INPUT* image;  // the browser leaves it null
  uint64_t reserved1;
  uint32_t statementCount;
  uint32_t* statementIds;  // the statements shown, in display order
  uint64_t reserved2;
  HotKeyEntry* hotKeys;         // of the current page only
  PageDisplayRecord* previous;  // the page before this one in the history, or null
  EFI_GUID formSetGuid;
  uint16_t formId;
  uint8_t reserved3[6];
};
static_assert(sizeof(PageDisplayRecord) == 104);
static_assert(offsetof(PageDisplayRecord, statementCount) == 40);
static_assert(offsetof(PageDisplayRecord, hotKeys) == 64);
static_assert(offsetof(PageDisplayRecord, formId) == 96);

struct OptionDisplayRecord {
  static constexpr Signature ValidSignature = "QFOP"_signature;

  Signature signature;
  uint32_t size;
  char16_t* text;
  EFI_IMAGE_INPUT* image;
  uint64_t reserved1;
  HiiValue hiiValue;
  uint8_t isDefault;
  uint8_t isManufacturingDefault;
  uint8_t visible;  // always 1: a suppressed option has no record
  uint8_t reserved2[5];
};
static_assert(sizeof(OptionDisplayRecord) == 80);
static_assert(offsetof(OptionDisplayRecord, hiiValue) == 32);

struct StatementDisplayRecord {
  static constexpr Signature ValidSignature = "QFST"_signature;

  Signature signature;
  uint32_t size;
  uint32_t pageId;
  uint32_t statementId;  // unique within the form set
  uint8_t operand;       // EFI_IFR_*_OP
  const EFI_IFR_OP_HEADER* opCode;
  BOOLEAN selectable;
  BOOLEAN grayedOut;
  BOOLEAN locked;
  BOOLEAN readOnly;
  char16_t* prompt;
  char16_t* help;
  char16_t* textTwo;    // null when there is none
  uint16_t questionId;  // 0 for a statement that is no question
  uint16_t varStoreId;
  const char16_t* variableName;
  uint16_t varStoreInfo;  // offset into the storage, or string id of the name
  uint8_t questionFlags;
  HiiValue hiiValue;  // of a password: one blank when it is set, else the empty string
  uint8_t flags;      // the opcode's own flags
  uint8_t maxContainers;
  uint64_t minimum;  // of a string or password: its length
  uint64_t maximum;
  uint64_t step;
  uint16_t defaultId;
  alignas(4) EFI_GUID refreshGuid;
  uint8_t refreshInterval;  // in seconds
  EFI_IMAGE_INPUT* image;
  uint64_t reserved1;
  uint64_t optionCount;
  OptionDisplayRecord* options;
  uint8_t reserved2[16];
  EFI_GUID formSetGuid;
  uint16_t formId;
  uint8_t reserved3[6];
};
static_assert(sizeof(StatementDisplayRecord) == 256);
static_assert(offsetof(StatementDisplayRecord, selectable) == 32);
static_assert(offsetof(StatementDisplayRecord, questionId) == 64);
static_assert(offsetof(StatementDisplayRecord, hiiValue) == 88);
static_assert(offsetof(StatementDisplayRecord, refreshGuid) == 164);
static_assert(offsetof(StatementDisplayRecord, optionCount) == 200);
static_assert(offsetof(StatementDisplayRecord, formSetGuid) == 232);

struct QuestionDefaultRecord {
  static constexpr Signature ValidSignature = "QFQD"_signature;

  Signature signature;
  uint32_t size;
  uint32_t pageId;
  uint16_t questionId;
  HiiValue hiiValue;
};
static_assert(sizeof(QuestionDefaultRecord) == 56);

// One entry of the setup menu: an HII handle that is shown.
struct PageRecord {
  uint32_t pageId;  // the form id is 0 except for the current handle
  char16_t* title;
  EFI_IMAGE_INPUT* image;
};
static_assert(sizeof(PageRecord) == 24);

// The receiver owns the record, both strings and the array, but not what the pages point to.
struct SetupMenuInfo {
  static constexpr Signature ValidSignature = "FBSM"_signature;

  Signature signature;
  EFI_GUID formSetGuid;  // of the current form set
  char16_t* title;
  char16_t* subtitle;
  uint32_t pageCount;
  PageRecord* pages;
};
static_assert(sizeof(SetupMenuInfo) == 56 && offsetof(SetupMenuInfo, title) == 24);

enum class StorageType : uint8_t {
  Buffer = 0,
  NameValue = 1,
  EfiVariable = 2,
  EfiVariableBuffer = 3,
};

struct VarStoreInfoRecord {
  static constexpr Signature ValidSignature = "BSTG"_signature;

  Signature signature;
  uint32_t size;
  uint32_t pageId;
  StorageType type;
  uint16_t varStoreId;
  EFI_GUID guid;
  const char16_t* name;
  uint16_t storageSize;
  uint8_t* buffer;      // what the storage holds
  uint8_t* editBuffer;  // with the user's changes
  uint8_t reserved1[16];
  uint32_t attributes;
  const char16_t* configHdr;
  const char16_t* configRequest;
  uint64_t reserved2;
};
static_assert(sizeof(VarStoreInfoRecord) == 112);
static_assert(offsetof(VarStoreInfoRecord, guid) == 16);
static_assert(offsetof(VarStoreInfoRecord, attributes) == 80);

// A style property that a form set carries in its own IFR. Both texts lie in the IFR data.
struct StyleProperty {
  static constexpr Signature ValidSignature = "PROP"_signature;

  Signature signature;
  LIST_ENTRY link;
  LayoutPropertyKind kind;
  LayoutTypedValue value;
  const char* name;
  uint64_t reserved1;
  const char* valueText;
  uint64_t reserved2;
};
static_assert(sizeof(StyleProperty) == 80);
static_assert(offsetof(StyleProperty, name) == 48 && offsetof(StyleProperty, valueText) == 64);

struct QuestionDataRequest {
  // As `statementId`: stop after the form.
  static constexpr uint32_t NoStatement = 0xFFFF;

  // In.
  EFI_GUID formSetGuid;
  uint16_t formId;
  uint32_t statementId;
  uint64_t optionValue;

  // Out: heads of `StyleProperty` lists, null from the first level that was not found.
  LIST_ENTRY* formSetProperties;
  LIST_ENTRY* formProperties;
  LIST_ENTRY* statementProperties;
  LIST_ENTRY* optionProperties;
  EFI_HII_HANDLE hiiHandle;
};
static_assert(sizeof(QuestionDataRequest) == 72);
static_assert(offsetof(QuestionDataRequest, statementId) == 20);

// The bits of `BrowserConsoleDevice::kinds`, one for each protocol on the console's handle.
struct ConsoleKind {
  static constexpr uint32_t TextInput = 0x01;
  static constexpr uint32_t TextInputEx = 0x02;
  static constexpr uint32_t SimplePointer = 0x04;
  static constexpr uint32_t AbsolutePointer = 0x08;
  static constexpr uint32_t TextOutput = 0x10;
  static constexpr uint32_t GraphicsOutput = 0x20;

  static constexpr uint32_t AnyInput = TextInput | TextInputEx | SimplePointer | AbsolutePointer;
  static constexpr uint32_t AnyOutput = TextOutput | GraphicsOutput;
};

struct BrowserConsoleDevice {
  static constexpr int32_t NoEngine = -1;

  uint32_t size;
  char* devicePathText;
  EFI_DEVICE_PATH_PROTOCOL* devicePath;
  EFI_HANDLE handle;
  uint32_t kinds;        // ConsoleKind
  int32_t engineNumber;  // from 1
  EFI_GUID engineId;     // zero until an engine holds the console
};
static_assert(sizeof(BrowserConsoleDevice) == 56);
static_assert(offsetof(BrowserConsoleDevice, engineId) == 40);

}  // namespace qyx
