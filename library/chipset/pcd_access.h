// PcdAccessLibrary: the PCD services of a DXE, SMM or combined image. For the values of known
// tokens, platform/runtime/pcd.h is enough.
#pragma once

#include "platform/uefi/pcd.h"

namespace qyx {

EFI_STATUS PcdAccessLibConstructor();

// Null when absent. In SMM these give the SMM instance. Failing that they give the boot-services
// one, which only the entry point may call, and once SMM is locked they give nothing.
PCD_PROTOCOL* GetPcdProtocol();
EFI_PCD_PROTOCOL* GetPiPcdProtocol();
GET_PCD_INFO_PROTOCOL* GetPcdInfoProtocol();
EFI_GET_PCD_INFO_PROTOCOL* GetPiPcdInfoProtocol();

}  // namespace qyx
