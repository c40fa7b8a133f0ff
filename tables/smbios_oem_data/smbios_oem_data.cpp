#include "tables/smbios_oem_data/smbios_oem_data.h"

#include "library/ec/ec.h"
#include "library/flash_map/flash_map.h"
#include "platform/runtime/protocol.h"
#include "tables/smbios_oem_data/base_records.h"
#include "tables/smbios_oem_data/oem_data_block.h"
#include "tables/smbios_oem_data/oem_records.h"
#include "tables/smbios_oem_data/password_area.h"

namespace qyx::smbios_oem {

EFI_STATUS SmbiosOemData::Start() {
  TRY(FdmLibConstructor());
  TRY(EcLibConstructor());
  smbios_ = TRY(LocateProtocol<EFI_SMBIOS_PROTOCOL>());
  settings_.OemPlatformType(settings_.platformType);

  TRY(flashAccess_.CreateProtocolNotify(FlashAccessProtocol::Guid, TPL_CALLBACK,
                                        [this] { OnFlashAccessInstalled(); }));
  TRY(oemDataReady_.CreateProtocolNotify(OemDataReadyProtocol::Guid, TPL_CALLBACK,
                                         [this] { OnOemDataReady(); }));
  TRY(smbiosReady_.CreateProtocolNotify(SmbiosReadyProtocol::Guid, TPL_CALLBACK,
                                        [this] { OnSmbiosReady(); }));
  TRY(InstallProtocol<SmbiosAddRecordProtocol>(*this));

  // Any of the three may have been installed before this driver started.
  flashAccess_.Signal();
  oemDataReady_.Signal();
  smbiosReady_.Signal();
  return EFI_SUCCESS;
}

EFI_STATUS SmbiosOemData::SmbiosAddRecord(uint8_t type, const void* data, size_t size) {
  switch (type) {
    case TokenRecordType:
      return AddTokenRecord(*smbios_, settings_);
    case VendorRecordType:
      if (data == nullptr || size != VendorDataSize)
        return EFI_INVALID_PARAMETER;
      return AddVendorRecord(*smbios_, settings_, TRY(ReadAt<VendorData>(BytesAt(data, size))));
    default:
      return EFI_UNSUPPORTED;
  }
}

void SmbiosOemData::OnFlashAccessInstalled() {
  auto* flash = FindProtocol<FlashAccessProtocol>();
  if (flash == nullptr)
    return;
  flashAccess_.Close();
  (void)EnsurePasswordArea(*flash);
}

void SmbiosOemData::OnOemDataReady() {
  if (!IsProtocolInstalled(OemDataReadyProtocol::Guid))
    return;
  oemDataReady_.Close();
  LoadOemDataBlock(settings_);
}

void SmbiosOemData::OnSmbiosReady() {
  if (!IsProtocolInstalled(SmbiosReadyProtocol::Guid))
    return;
  smbiosReady_.Close();
  UpdateSmbiosRecords();
  RemoveOemListedTypes(*smbios_, settings_);
}

void SmbiosOemData::UpdateSmbiosRecords() {
  constexpr uint16_t LastTypeWithoutOemRecords = 131;
  UpdateBaseRecords(*smbios_, settings_);
  if (settings_.platformType > LastTypeWithoutOemRecords) {
    (void)AddHardwareSecurityRecord(*smbios_);
    (void)AddOemType200Record(*smbios_, settings_);
  }
}

}  // namespace qyx::smbios_oem
