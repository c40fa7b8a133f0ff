#include "library/variable_store/variable_record.h"

namespace qyx {
namespace {

// For a store header, a name and its data together.
constexpr uint64_t MaxVariableSize = 0x11000;
constexpr uint32_t ErasedWord = 0xFFFFFFFF;

ByteSpan WithoutTerminator(ByteSpan name) {
  size_t size = 0;
  while (ReadAt<char16_t>(name, size).ValueOr(u'\0') != u'\0')
    size += sizeof(char16_t);
  return name.first(size);
}

Result<VariableRecord> ReadVariableRecord(ByteSpan bytes, size_t offset, StoreForm form) {
  ByteReader reader{bytes};
  TRY(reader.Seek(offset));
  const auto header = TRY(reader.Read<VariableHeader>());
  if (header.startId != VariableHeader::ExpectedStartId ||
      VarStoreHeaderSize(form) + header.nameSize + header.dataSize > MaxVariableSize)
    return EFI_INVALID_PARAMETER;
  const ByteSpan name = TRY(reader.ReadBytes(header.nameSize));
  const ByteSpan data = TRY(reader.ReadBytes(header.dataSize));
  return VariableRecord{.header = header,
                        .key = {WithoutTerminator(name), header.vendorGuid},
                        .data = data.first(VarHeaderDataSize(header)),
                        .whole = bytes.subspan(offset, reader.Offset() - offset),
                        .offset = offset};
}

bool IsSecurityDatabase(const VariableKey& key, const char16_t* name) {
  return key == VariableId{name, EFI_IMAGE_SECURITY_DATABASE_GUID};
}

}  // namespace

bool IsPkVariable(const VariableKey& key) { return key == VariableId{u"PK", EFI_GLOBAL_VARIABLE}; }

bool IsKekVariable(const VariableKey& key) {
  return key == VariableId{u"KEK", EFI_GLOBAL_VARIABLE};
}

bool IsDbVariable(const VariableKey& key) { return IsSecurityDatabase(key, u"db"); }
bool IsDbxVariable(const VariableKey& key) { return IsSecurityDatabase(key, u"dbx"); }
bool IsDbtVariable(const VariableKey& key) { return IsSecurityDatabase(key, u"dbt"); }
bool IsDbrVariable(const VariableKey& key) { return IsSecurityDatabase(key, u"dbr"); }

bool IsImageSecurityDbVariable(const VariableKey& key) {
  return IsDbVariable(key) || IsDbxVariable(key) || IsDbtVariable(key) || IsDbrVariable(key);
}

bool IsSecureBootKeyVariable(const VariableKey& key) {
  return IsPkVariable(key) || IsKekVariable(key) || IsImageSecurityDbVariable(key);
}

bool VarHeaderIsValid(ByteSpan from, StoreForm form) {
  return Succeeded(ReadVariableRecord(from, 0, form));
}

ByteSpan VarHeaderNext(ByteSpan from, StoreForm form) {
  const auto variable = ReadVariableRecord(from, 0, form);
  return variable ? from.subspan(variable->whole.size()) : ByteSpan{};
}

ByteSpan VarHeaderData(ByteSpan from, StoreForm form) {
  const auto variable = ReadVariableRecord(from, 0, form);
  return variable ? variable->data : ByteSpan{};
}

uint32_t VarHeaderDataSize(const VariableHeader& header) {
  const bool partlyWritten = header.state == VariableState::Erased ||
                             header.dataSize == ErasedWord || header.nameSize == ErasedWord ||
                             header.attributes == ErasedWord;
  return partlyWritten ? 0 : header.dataSize;
}

VariableRecords::Iterator::Iterator(ByteSpan bytes, size_t offset, StoreForm form)
    : bytes_(bytes), form_(form) {
  if (const auto variable = ReadVariableRecord(bytes, offset, form))
    current_ = *variable;
}

VariableRecords::Iterator& VariableRecords::Iterator::operator++() {
  return *this = Iterator{bytes_, current_->offset + current_->whole.size(), form_};
}

std::optional<VariableRecord> VariableRecords::FindAdded(const VariableKey& key) const {
  for (const VariableRecord& variable : *this) {
    if (variable.IsAdded() && variable.key == key)
      return variable;
  }
  return std::nullopt;
}

size_t VariableRecords::EndOffset() const {
  size_t end = firstOffset_;
  for (const VariableRecord& variable : *this)
    end += variable.whole.size();
  return end;
}

}  // namespace qyx
