// SmbiosOemDataDxe: puts the OEM's identity into SMBIOS, and keeps the password area.
#pragma once

#include "platform/runtime/event.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/smbios.h"
#include "tables/smbios_oem_data/settings.h"

namespace qyx::smbios_oem {

class SmbiosOemData : public SmbiosAddRecordProtocol {
 public:
  explicit SmbiosOemData(const Settings& settings)
      : SmbiosAddRecordProtocol{.SmbiosAddRecord = StateThunk<&SmbiosOemData::SmbiosAddRecord>},
        settings_(settings) {}

  EFI_STATUS Start();

 private:
  EFI_STATUS SmbiosAddRecord(uint8_t type, const void* data, size_t size);

  void OnFlashAccessInstalled();
  void OnOemDataReady();
  void OnSmbiosReady();
  void UpdateSmbiosRecords();

  Settings settings_;
  const EFI_SMBIOS_PROTOCOL* smbios_ = nullptr;
  Event flashAccess_;
  Event oemDataReady_;
  Event smbiosReady_;
};

}  // namespace qyx::smbios_oem
