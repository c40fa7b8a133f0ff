// FlashDeviceMapLibrary: where a firmware region lies in the flash.
//
// Instances count from 1, in map order, over the visible entries that match. Addresses are those of
// the memory-mapped flash: read them with ReadMmioBytes.
//
// Failures: EFI_NOT_FOUND for a missing or malformed map or a missing region, and
// EFI_UNSUPPORTED in DXE once boot services have ended.
#pragma once

#include "include/flash_device_map.h"
#include "platform/runtime/bytes.h"

namespace qyx {

// In SMM it copies the map, so that lookups go on working under the operating system.
EFI_STATUS FdmLibConstructor();

// These two tell a bad header checksum apart, as EFI_SECURITY_VIOLATION.
Result<size_t> FdmGetEntryCount();
Result<FlashDeviceMapEntry> FdmGetEntry(const EFI_GUID& type, uint8_t instance = 1);

// Instance 0 is EFI_NOT_FOUND here; FdmGetEntry and FdmFindRegionById call it an invalid parameter.
Result<AddressRange> FdmGetRegion(const EFI_GUID& type, uint8_t instance = 1);
Result<AddressRange> FdmFindRegionById(const EFI_GUID& type, const EFI_GUID& id,
                                       uint8_t instance = 1);

// 0 on any failure.
uint64_t FdmGetRegionAddress(const EFI_GUID& type, uint8_t instance = 1);
uint64_t FdmGetRegionSize(const EFI_GUID& type, uint8_t instance = 1);
uint64_t FdmGetRegionAddressById(const EFI_GUID& type, const EFI_GUID& id, uint8_t instance = 1);
uint64_t FdmGetRegionSizeById(const EFI_GUID& type, const EFI_GUID& id, uint8_t instance = 1);

// A copy of a region, or of any other range of the memory-mapped flash.
Result<Bytes> ReadFlashRange(AddressRange range);

}  // namespace qyx
