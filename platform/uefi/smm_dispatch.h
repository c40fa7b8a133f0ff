// The child dispatchers for sleep states and the power button (PI 1.7, volume 4).
#pragma once

#include "platform/uefi/smm.h"

enum EFI_SLEEP_TYPE : uint32_t { SxS0, SxS1, SxS2, SxS3, SxS4, SxS5, EfiMaximumSleepType };
enum EFI_SLEEP_PHASE : uint32_t { SxEntry, SxExit, EfiMaximumPhase };

struct EFI_SMM_SX_REGISTER_CONTEXT {
  EFI_SLEEP_TYPE Type;
  EFI_SLEEP_PHASE Phase;
};

struct EFI_SMM_SX_DISPATCH2_PROTOCOL {
  static constexpr EFI_GUID Guid = "456d2859-a84b-4e47-a2ee-3276d886997d"_guid;

  EFI_STATUS(EFIAPI* Register)(const EFI_SMM_SX_DISPATCH2_PROTOCOL* This,
                               EFI_SMM_HANDLER_ENTRY_POINT2 DispatchFunction,
                               const EFI_SMM_SX_REGISTER_CONTEXT* RegisterContext,
                               EFI_HANDLE* DispatchHandle);
  EFI_STATUS(EFIAPI* UnRegister)(const EFI_SMM_SX_DISPATCH2_PROTOCOL* This,
                                 EFI_HANDLE DispatchHandle);
};

enum EFI_POWER_BUTTON_PHASE : uint32_t { EfiPowerButtonEntry, EfiPowerButtonExit };

struct EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT {
  EFI_POWER_BUTTON_PHASE Phase;
};

struct EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL {
  static constexpr EFI_GUID Guid = "1b1183fa-1823-46a7-8872-9c578755409d"_guid;

  EFI_STATUS(EFIAPI* Register)(const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL* This,
                               EFI_SMM_HANDLER_ENTRY_POINT2 DispatchFunction,
                               EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT* RegisterContext,
                               EFI_HANDLE* DispatchHandle);
  EFI_STATUS(EFIAPI* UnRegister)(const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL* This,
                                 EFI_HANDLE DispatchHandle);
};
