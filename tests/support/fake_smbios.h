// The SMBIOS protocol. Like the real one, it moves a record when one of its strings changes.
#pragma once

#include <list>
#include <string>

#include "platform/runtime/guard.h"
#include "platform/uefi/smbios.h"
#include "tests/support/blob.h"

namespace qyx::test {

struct SmbiosRecord {
  Blob formatted;  // With the header.
  std::vector<std::string> strings;

  // The string whose number stands at `offset`; empty for number 0.
  std::string StringAt(size_t offset) const;
  Blob AllBytes() const;
};

// It installs itself. A record or string that would corrupt the table is a violation.
class FakeSmbios : public EFI_SMBIOS_PROTOCOL, Pinned {
 public:
  FakeSmbios();

  // Sets the length and the handle in the header.
  void AddRecord(SmbiosRecord record);
  std::vector<SmbiosRecord> OfType(EFI_SMBIOS_TYPE type) const;

 private:
  std::list<Blob>::iterator Find(EFI_SMBIOS_HANDLE handle);
  EFI_STATUS DoAdd(EFI_HANDLE producer, EFI_SMBIOS_HANDLE* handle,
                   const EFI_SMBIOS_TABLE_HEADER* record);
  EFI_STATUS DoUpdateString(EFI_SMBIOS_HANDLE* handle, size_t* number, const char* text);
  EFI_STATUS DoRemove(EFI_SMBIOS_HANDLE handle);
  EFI_STATUS DoGetNext(EFI_SMBIOS_HANDLE* handle, const EFI_SMBIOS_TYPE* type,
                       EFI_SMBIOS_TABLE_HEADER** record, EFI_HANDLE* producer);

  std::list<Blob> records_;
  EFI_SMBIOS_HANDLE lastHandle_ = 0;
};

}  // namespace qyx::test
