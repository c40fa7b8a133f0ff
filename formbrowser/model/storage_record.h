// The storages in which questions live. Each has two copies: the storage copy is what the owning
// driver last gave or accepted, the edit copy has the user's changes.
#pragma once

#include "formbrowser/model/config_strings.h"
#include "formbrowser/model/hash_index.h"
#include "formbrowser/model/ifr_reader.h"
#include "formbrowser/model/secret_string.h"
#include "include/display_records.h"
#include "platform/runtime/bytes.h"

namespace qyx::browser {

struct FormSetRecord;
struct FormRecord;
struct StatementRecord;

// Where a value is read from or written to.
enum class ValueSource : uint8_t {
  EditCopy = 0,
  StorageCopy = 1,
  Driver = 2,
};

// The values are hexadecimal text, as in a configuration string.
struct NameValueNode {
  String name;
  SecretString value;
  SecretString editValue;
};

// Shared by all form sets that declare it.
struct BrowserStorage {
  BrowserStorage() = default;
  ~BrowserStorage();

  // Each HII handle has its own buffers and named values; EFI variables are everybody's.
  bool BelongsToPackage() const {
    return type == StorageType::Buffer || type == StorageType::NameValue;
  }
  // A buffer or an EFI variable buffer.
  bool IsBlock() const {
    return type == StorageType::Buffer || type == StorageType::EfiVariableBuffer;
  }
  // The storage of the setup utility, of which each of its form sets has a copy.
  bool IsSystemConfig() const;
  // The bytes of a block, or none unless all of them lie inside it.
  MutableByteSpan Slice(ValueSource copy, size_t offset, size_t width);
  ConfigElementReader ElementsOf(StringView configuration) const {
    return {configuration, IsBlock() ? ElementKind::Block : ElementKind::Named};
  }
  NameValueNode* FindName(StringView valueName);
  // Does nothing if the name is there.
  EFI_STATUS AddName(StringView valueName);

  StorageType type = StorageType::Buffer;
  bool initialized = false;  // a buffer or name/value storage has been read
  bool loading = false;
  EFI_HII_HANDLE hiiHandle = nullptr;  // of the form set that declared it first
  EFI_GUID guid{};
  String name;
  uint16_t size = 0;
  uint32_t attributes = 0;  // of an EFI variable
  Vector<uint8_t> buffer;
  Vector<uint8_t> editBuffer;
  Vector<NameValueNode> nameValues;
  HashIndex nameIndex;
  String configHdr;
  String configRequest;  // the union of the requests of its form sets; empty when there is none
  size_t referenceCount = 0;
};

// What a form asks of a storage: its header, and an element for each question.
struct ConfigRequestRecord {
  BrowserStorage* storage = nullptr;
  String configRequest;
  size_t elementCount = 0;
};

// The storage's header, for a request that its elements follow: with the room from the start that
// appending the first of them would otherwise grow it to.
Result<String> StartRequest(const BrowserStorage& storage);

// The same for a whole form set, which has one for each of its varstores.
struct FormSetStorage : ConfigRequestRecord {
  EFI_VARSTORE_ID varStoreId = 0;
};

// For one of the three varstore opcodes: finds or creates the storage, and adds the reference.
EFI_STATUS CreateStorage(FormSetRecord& formSet, const IfrOpcode& opcode);
// The result is valid until the form set gets another reference.
Result<FormSetStorage*> AddStorageReference(FormSetRecord& formSet, BrowserStorage& storage,
                                            EFI_VARSTORE_ID varStoreId);
// Whether it has a storage, and its value has a place in that.
bool OccupiesStorage(const StatementRecord& question);
// For a question with an edit copy.
ConfigElement QuestionElement(const StatementRecord& question);
// Adds the question's element to the requests of its form set and of `form`, if there is one.
EFI_STATUS AppendQuestionRequest(FormSetRecord& formSet, StatementRecord& question,
                                 FormRecord* form);

// Adds the elements of a request, or of a response, that the storage's request lacks.
EFI_STATUS MergeStorageRequest(BrowserStorage& storage, StringView request);
EFI_STATUS RemoveStorageRequest(BrowserStorage& storage, StringView request);

}  // namespace qyx::browser
