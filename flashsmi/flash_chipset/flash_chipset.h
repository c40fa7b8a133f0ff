// FlashChipsetSmm: the chipset's steps around the flash tools' commands. It has no SMI of its own.
#pragma once

#include "flashsmi/flash_chipset/bios_guard.h"
#include "flashsmi/flash_chipset/me_region.h"
#include "include/flash_chipset_services.h"

namespace qyx::flash_chipset {

enum class FlashAccessChange : uint8_t { Opening, Closing };

struct Settings {
  // The members beyond it are left out.
  uint32_t tableSize = sizeof(FlashChipsetServicesProtocol);
  // The OEM's hook for when tools begin and end their access to the flash. Null is off.
  void (*oemFlashAccessHook)(FlashAccessChange change) = nullptr;
  // Whether the extended CMOS tells the next boot of a flash run that left the ME alone.
  bool markBiosFlashInCmos = false;
};

class FlashChipset {
 public:
  explicit FlashChipset(const Settings& settings);

  EFI_STATUS Start();

 private:
  void CheckToolHeader(const VersionRecord* record, uint16_t* permission);
  EFI_STATUS GetProtectedRanges(const ProtectRomRow** protectTable,
                                const PrivateRomRow** privateTable) const;

  EFI_STATUS BeforeFlashRead(size_t* address, size_t* size, void* buffer) const;
  EFI_STATUS BeforeFlashWrite(const void* buffer, size_t* size, size_t* address);
  uint8_t AfterFlashWrite(EFI_STATUS status);
  void EnableFlashAccess() const;

  EFI_STATUS FlashComplete(CompletionAction action) const;
  EFI_STATUS CompleteWithoutAction();
  EFI_STATUS RebootSystem() const;

  EFI_STATUS ExtDataWrite(ExtDataType type, uint32_t bufferAddress, size_t* size, size_t* control,
                          uint8_t action) const;

  Settings settings_;
  FlashChipsetServicesProtocol services_;
  // The default tables with their end rows, moved to where the flash lies.
  std::array<ProtectRomRow, 7> protectTable_{};
  std::array<PrivateRomRow, 6> privateTable_{};

  SmramMap smram_;
  MeRegion meRegion_{smram_};
  BiosGuard biosGuard_;
  uint8_t toolType_ = 0;
  bool touchedMeRegion_ = false;
  std::optional<uint32_t> savedSmiEnable_;  // During a write.
};

}  // namespace qyx::flash_chipset
