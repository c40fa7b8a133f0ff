#include "formbrowser/model/storage_record.h"

#include "formbrowser/browser.h"

#include "include/setup_variable.h"
#include "platform/runtime/bits.h"

namespace qyx::browser {
namespace {

// What a varstore opcode says.
struct Declaration {
  StorageType type;
  EFI_VARSTORE_ID varStoreId;
  EFI_GUID guid;
  uint16_t size = 0;
  uint32_t attributes = 0;
  ByteSpan name;  // ASCII
};

Result<Declaration> ReadDeclaration(const IfrOpcode& opcode) {
  if (opcode.Code() == EFI_IFR_VARSTORE_OP) {
    const auto op = TRY(opcode.As<EFI_IFR_VARSTORE>());
    return Declaration{StorageType::Buffer,   op.VarStoreId, op.Guid, op.Size, 0,
                       opcode.From(sizeof op)};
  }
  if (opcode.Code() == EFI_IFR_VARSTORE_NAME_VALUE_OP) {
    const auto op = TRY(opcode.As<EFI_IFR_VARSTORE_NAME_VALUE>());
    return Declaration{StorageType::NameValue, op.VarStoreId, op.Guid};
  }
  // Without a name, each question is a variable of its own.
  const auto op = TRY(opcode.As<EFI_IFR_VARSTORE_EFI>(offsetof(EFI_IFR_VARSTORE_EFI, Size)));
  const ByteSpan name = opcode.From(sizeof op);
  const auto type = name.empty() ? StorageType::EfiVariable : StorageType::EfiVariableBuffer;
  return Declaration{type, op.VarStoreId, op.Guid, op.Size, op.Attributes, name};
}

Result<BrowserStorage*> FindOrAddStorage(const Declaration& declared,
                                         const FormSetRecord& formSet) {
  String name =
      TRY(Widen(ViewOf(reinterpret_cast<const char*>(declared.name.data()), declared.name.size())));
  for (const auto& storage : Browser().storages) {
    if (storage->type == declared.type && storage->guid == declared.guid && storage->name == name &&
        (!storage->BelongsToPackage() || storage->hiiHandle == formSet.hiiHandle))
      return storage.get();
  }

  auto storage = TRY(Make<BrowserStorage>());
  storage->type = declared.type;
  storage->hiiHandle = formSet.hiiHandle;
  storage->guid = declared.guid;
  storage->size = declared.size;
  storage->attributes = declared.attributes;
  storage->configHdr = TRY(MakeConfigHeader(declared.guid, name, formSet.driverHandle));
  storage->name = std::move(name);
  if (storage->IsBlock()) {
    TRY(storage->buffer.Resize(declared.size));
    TRY(storage->editBuffer.Resize(declared.size));
  }
  TRY(Browser().storages.Append(std::move(storage)));
  return Browser().storages.back().get();
}

}  // namespace

EFI_STATUS CreateStorage(FormSetRecord& formSet, const IfrOpcode& opcode) {
  const Declaration declared = TRY(ReadDeclaration(opcode));
  BrowserStorage& storage = *TRY(FindOrAddStorage(declared, formSet));
  return AddStorageReference(formSet, storage, declared.varStoreId).Status();
}

Result<FormSetStorage*> AddStorageReference(FormSetRecord& formSet, BrowserStorage& storage,
                                            EFI_VARSTORE_ID varStoreId) {
  TRY(formSet.storages.Append({{&storage, TRY(StartRequest(storage))}, varStoreId}));
  ++storage.referenceCount;
  return &formSet.storages.back();
}

BrowserStorage::~BrowserStorage() {
  // A password without a callback lives in its storage.
  buffer.Wipe();
  editBuffer.Wipe();
}

bool BrowserStorage::IsSystemConfig() const {
  return type == StorageType::Buffer && guid == SetupVariableGuid && name == u"SystemConfig";
}

MutableByteSpan BrowserStorage::Slice(ValueSource copy, size_t offset, size_t width) {
  const MutableByteSpan bytes = copy == ValueSource::EditCopy ? editBuffer : buffer;
  return FitsIn(offset, width, bytes.size()) ? bytes.subspan(offset, width) : MutableByteSpan{};
}

NameValueNode* BrowserStorage::FindName(StringView valueName) {
  const auto position = nameIndex.Find(HashText(valueName),
                                       [&](size_t at) { return nameValues[at].name == valueName; });
  return position ? &nameValues[*position] : nullptr;
}

EFI_STATUS BrowserStorage::AddName(StringView valueName) {
  if (FindName(valueName))
    return EFI_SUCCESS;
  TRY(nameValues.Append({.name = TRY(String::From(valueName))}));
  const EFI_STATUS status = nameIndex.Append(HashText(valueName));
  if (Failed(status))
    nameValues.TakeLast();
  return status;
}

}  // namespace qyx::browser
