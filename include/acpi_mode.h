// The software SMIs of `AcpiModeSmm` and the notifications around them.
//
// Each notification is an SMM protocol without an interface. It is installed anew on every SMI, so
// an SMM protocol notify on its GUID runs each time, before or after the driver's own step.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

inline constexpr uint8_t AcpiEnableSwSmi = 0xA0;
inline constexpr EFI_GUID SwSmiA0BeforeNotify = "0228dc7f-70e4-4bd7-a074-f9f7bbe1aaab"_guid;
inline constexpr EFI_GUID SwSmiA0AfterNotify = "cc89c099-d5dc-4af6-a377-8a26fd75f4ad"_guid;

inline constexpr uint8_t AcpiDisableSwSmi = 0xA1;
inline constexpr EFI_GUID SwSmiA1BeforeNotify = "89f47d4e-908a-419a-879f-1ebc9470aef6"_guid;
inline constexpr EFI_GUID SwSmiA1AfterNotify = "8dcd8fb0-fea0-472c-984f-d3a872a70da5"_guid;

inline constexpr uint8_t StateRestoreSwSmi = 0xE3;
inline constexpr EFI_GUID SwSmiE3BeforeNotify = "7b3d95cf-d35e-4fdf-89dc-0edcc85862ef"_guid;
inline constexpr EFI_GUID SwSmiE3AfterNotify = "5978b821-3f33-4347-a569-023b6bf7be59"_guid;

}  // namespace qyx
