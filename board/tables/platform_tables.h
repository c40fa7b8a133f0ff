// What the table drivers expect of the platform: the NVS area, the SMBIOS base records, and the
// source of the manufacturing data.
#pragma once

#include "include/oem_data.h"
#include "include/platform_nvs.h"
#include "platform/runtime/event.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {

class PlatformTables : public PlatformNvsAreaProtocol, public OemDataReadProtocol {
 public:
  PlatformTables()
      : PlatformNvsAreaProtocol{}, OemDataReadProtocol{.Read = Thunk<&PlatformTables::Read>} {}

  EFI_STATUS Start();

 private:
  EFI_STATUS Read(const EFI_GUID* key, size_t* size, void* buffer);
  EFI_STATUS PublishSmbios();

  EFI_HANDLE handle_ = nullptr;
  Event endOfDxe_;
};

}  // namespace qyx::board
