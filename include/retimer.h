// What the retimer's update shares with the platform and with the operating system.
#pragma once

#include "include/pcd_tokens.h"
#include "include/variables.h"

namespace qyx {

// The GUID of the retimer's capsules, and its class in the ESRT.
inline constexpr EFI_GUID RetimerImageTypeGuid = "832af090-2ef9-7c47-8f6d-b405c8c7f156"_guid;

// Versions are decimal: 207 is 2.07.
inline constexpr Pcd<uint16_t> RetimerLowestVersionPcd{ChipsetPcdTokenSpace, 0x70000029};
// UINT32.
inline constexpr VariableId TbtRetimer1VersionVariable{u"TbtRetimer1Version",
                                                       "567ce681-487d-42ff-b875-38c963e5bb4c"_guid};

// Each a UINT32, under the GUID of the capsule.
inline constexpr char16_t EsrtLastAttemptVersionName[] = u"EsrtLastAttemptVersion";
inline constexpr char16_t EsrtLastAttemptStatusName[] = u"EsrtLastAttemptStatus";

inline constexpr EFI_GUID RetimerPowerId = "1e06e744-d14f-426a-b23f-99cd8773e621"_guid;

struct RetimerPowerProtocol {
  static constexpr EFI_GUID Guid = "b9ac2bd1-d450-4bec-bd5b-192601119b84"_guid;

  void* unused;
  EFI_STATUS(EFIAPI* PowerOn)(RetimerPowerProtocol* self, const EFI_GUID* id);
  EFI_STATUS(EFIAPI* Release)(RetimerPowerProtocol* self, const EFI_GUID* id);
};
static_assert(sizeof(RetimerPowerProtocol) == 24);

}  // namespace qyx
