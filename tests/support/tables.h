// The service tables, and what the system table lists: configuration tables and hand-off blocks.
#pragma once

#include <map>

#include "platform/uefi/dxe_services.h"
#include "platform/uefi/hob.h"
#include "platform/uefi/smm.h"
#include "platform/uefi/system_table.h"
#include "tests/support/blob.h"

namespace qyx::test {

uint32_t Crc32(std::span<const uint8_t> bytes);

class FakeTables {
 public:
  // A test may replace any member. The consoles are null until a fake attaches itself.
  EFI_SYSTEM_TABLE system{};
  EFI_BOOT_SERVICES boot{};
  EFI_RUNTIME_SERVICES runtime{};
  EFI_DXE_SERVICES dxe{};
  EFI_SMM_SYSTEM_TABLE2 smm{};

  void Publish();
  static bool HasValidCrc(const EFI_TABLE_HEADER& table);
  static void UpdateCrc(EFI_TABLE_HEADER& table);

  // These move the list, so they come before the driver is loaded.
  void SetBootMode(EFI_BOOT_MODE mode);
  void AddHob(uint16_t type, const Blob& body);
  void AddGuidHob(const EFI_GUID& name, const auto& data) {
    AddHob(EFI_HOB_TYPE_GUID_EXTENSION, Join(name, data));
  }

  // What was set through the DXE services, by base address.
  std::map<EFI_PHYSICAL_ADDRESS, EFI_GCD_MEMORY_SPACE_DESCRIPTOR> memorySpace;

  // The services themselves.
  EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table);
  EFI_STATUS SmmInstallConfigurationTable(const EFI_SMM_SYSTEM_TABLE2*, const EFI_GUID* guid,
                                          void* table, size_t size);
  EFI_STATUS CalculateCrc32(const void* data, size_t size, uint32_t* crc);
  void CopyMem(void* destination, const void* source, size_t size);
  void SetMem(void* buffer, size_t size, uint8_t value);
  EFI_STATUS AddMemorySpace(EFI_GCD_MEMORY_TYPE type, EFI_PHYSICAL_ADDRESS base, uint64_t length,
                            uint64_t capabilities);
  EFI_STATUS GetMemorySpaceDescriptor(EFI_PHYSICAL_ADDRESS address,
                                      EFI_GCD_MEMORY_SPACE_DESCRIPTOR* descriptor);
  EFI_STATUS SetMemorySpaceAttributes(EFI_PHYSICAL_ADDRESS base, uint64_t length,
                                      uint64_t attributes);

 private:
  void PublishHobs();

  std::vector<EFI_CONFIGURATION_TABLE> configuration_;
  std::vector<EFI_CONFIGURATION_TABLE> smmConfiguration_;
  EFI_BOOT_MODE bootMode_ = BOOT_WITH_FULL_CONFIGURATION;
  Blob addedHobs_;
  Blob hobList_;
};

}  // namespace qyx::test
