// The records that this driver adds.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/smbios.h"
#include "tables/smbios_oem_data/settings.h"

namespace qyx::smbios_oem {

// Type 24: which passwords are set.
EFI_STATUS AddHardwareSecurityRecord(const EFI_SMBIOS_PROTOCOL& smbios);

// Type 0xC8: the platform and machine type, for the OEM's tools.
EFI_STATUS AddOemType200Record(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings);

// Types 0x85 and 0xF8, which other drivers ask for.
using VendorData = std::array<uint8_t, SmbiosAddRecordProtocol::VendorDataSize>;
EFI_STATUS AddTokenRecord(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings);
EFI_STATUS AddVendorRecord(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings,
                           const VendorData& data);

}  // namespace qyx::smbios_oem
