/*
 * Keeps each SMBIOS record as the raw bytes that a caller of the protocol sees, one Blob per
 * record in a list. Parse turns those bytes into a formatted part with separate strings and
 * AllBytes turns them back, so a string is changed on a parsed copy and the bytes are then built
 * anew. New records take their handle from a rising counter and go to the end of the list, an
 * order that DoGetNext relies on.
 */
#include "tests/support/fake_smbios.h"

#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

EFI_SMBIOS_TABLE_HEADER HeaderOf(const Blob& record) {
  return RecordAt<EFI_SMBIOS_TABLE_HEADER>(record);
}

// Reads up to the two zeros, so that the sanitizer reports a record without them.
SmbiosRecord Parse(const uint8_t* start) {
  SmbiosRecord record{BlobAt(start, start[1])};
  const char* text = reinterpret_cast<const char*>(start) + start[1];
  // A single zero here would hide the strings behind it, since the loop below stops at the first
  // empty one. Two zeros are how a record without strings ends.
  if (text[0] == 0 && text[1] != 0)
    Hang("an SMBIOS record starts with an empty string");
  // Each step passes one string and its zero: with "AB" and "C" the strings start at 0 and 3, and
  // the zero at 5 ends the loop.
  for (; *text != 0; text += record.strings.back().size() + 1)
    record.strings.emplace_back(text);
  return record;
}

}  // namespace

std::string SmbiosRecord::StringAt(size_t offset) const {
  const size_t number = formatted.at(offset);
  return number == 0 ? "" : strings.at(number - 1);
}

Blob SmbiosRecord::AllBytes() const {
  Blob bytes = formatted;
  for (const std::string& text : strings) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  // The last string's own zero and one more make the closing pair; without strings, both have to
  // come from here.
  bytes.resize(bytes.size() + (strings.empty() ? 2 : 1));
  return bytes;
}

FakeSmbios::FakeSmbios()
    : EFI_SMBIOS_PROTOCOL{.Add = Thunk<&FakeSmbios::DoAdd>,
                          .UpdateString = Thunk<&FakeSmbios::DoUpdateString>,
                          .Remove = Thunk<&FakeSmbios::DoRemove>,
                          .GetNext = Thunk<&FakeSmbios::DoGetNext>,
                          .MajorVersion = 3,
                          .MinorVersion = 3} {
  Bed().protocols.Install<EFI_SMBIOS_PROTOCOL>(*this);
}

void FakeSmbios::AddRecord(SmbiosRecord record) {
  const EFI_SMBIOS_TABLE_HEADER header{
      record.formatted.at(0), static_cast<uint8_t>(record.formatted.size()), ++lastHandle_};
  std::ranges::copy(BlobOf(header), record.formatted.begin());
  records_.push_back(record.AllBytes());
}

std::vector<SmbiosRecord> FakeSmbios::OfType(EFI_SMBIOS_TYPE type) const {
  std::vector<SmbiosRecord> found;
  for (const Blob& record : records_) {
    if (HeaderOf(record).Type == type)
      found.push_back(Parse(record.data()));
  }
  return found;
}

std::list<Blob>::iterator FakeSmbios::Find(EFI_SMBIOS_HANDLE handle) {
  return std::ranges::find_if(
      records_, [&](const Blob& record) { return HeaderOf(record).Handle == handle; });
}

EFI_STATUS FakeSmbios::DoAdd(EFI_HANDLE, EFI_SMBIOS_HANDLE* handle,
                             const EFI_SMBIOS_TABLE_HEADER* record) {
  if (*handle != SMBIOS_HANDLE_PI_RESERVED)
    return EFI_UNSUPPORTED;
  AddRecord(Parse(reinterpret_cast<const uint8_t*>(record)));
  *handle = lastHandle_;
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmbios::DoUpdateString(EFI_SMBIOS_HANDLE* handle, size_t* number, const char* text) {
  const auto stored = Find(*handle);
  if (stored == records_.end())
    return EFI_INVALID_PARAMETER;
  if (*text == 0)
    Hang("an empty string would end the SMBIOS record's strings");
  SmbiosRecord record = Parse(stored->data());
  if (*number == 0 || *number > record.strings.size())
    return EFI_NOT_FOUND;
  // The new bytes get storage of their own, so a pointer that DoGetNext gave for this record ends
  // here, while its handle and its place in the list stay.
  record.strings[*number - 1] = text;
  *stored = record.AllBytes();
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmbios::DoRemove(EFI_SMBIOS_HANDLE handle) {
  const auto stored = Find(handle);
  if (stored == records_.end())
    return EFI_INVALID_PARAMETER;
  records_.erase(stored);
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmbios::DoGetNext(EFI_SMBIOS_HANDLE* handle, const EFI_SMBIOS_TYPE* type,
                                 EFI_SMBIOS_TABLE_HEADER** record, EFI_HANDLE*) {
  // Handles rise in the order of the list.
  for (Blob& stored : records_) {
    const auto header = HeaderOf(stored);
    // Comparing handles by order, not looking for an equal one, lets a walk go on after its
    // current record is removed: of 1, 2 and 3, with 2 gone, handle 2 still leads to 3.
    if ((*handle == SMBIOS_HANDLE_PI_RESERVED || header.Handle > *handle) &&
        (type == nullptr || header.Type == *type)) {
      *handle = header.Handle;
      *record = reinterpret_cast<EFI_SMBIOS_TABLE_HEADER*>(stored.data());
      return EFI_SUCCESS;
    }
  }
  *handle = SMBIOS_HANDLE_PI_RESERVED;
  return EFI_NOT_FOUND;
}

}  // namespace qyx::test
