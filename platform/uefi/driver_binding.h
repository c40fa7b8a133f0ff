// The UEFI 2.8 driver model.
#pragma once

#include "platform/uefi/device_path.h"

struct EFI_DRIVER_BINDING_PROTOCOL {
  static constexpr EFI_GUID Guid = "18a031ab-b443-4d1a-a5c0-0c09261e9f71"_guid;

  EFI_STATUS(EFIAPI* Supported)(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                                const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath);
  EFI_STATUS(EFIAPI* Start)(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                            const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath);
  EFI_STATUS(EFIAPI* Stop)(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                           size_t NumberOfChildren, EFI_HANDLE* ChildHandleBuffer);
  uint32_t Version;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DriverBindingHandle;
};

struct EFI_COMPONENT_NAME2_PROTOCOL {
  static constexpr EFI_GUID Guid = "6a7a5cff-e8d9-4f70-bada-75ab3025ce14"_guid;

  EFI_STATUS(EFIAPI* GetDriverName)(EFI_COMPONENT_NAME2_PROTOCOL* This, const char* Language,
                                    const char16_t** DriverName);
  EFI_STATUS(EFIAPI* GetControllerName)(EFI_COMPONENT_NAME2_PROTOCOL* This,
                                        EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                        const char* Language, const char16_t** ControllerName);
  const char* SupportedLanguages;
};

// The older protocol of the same shape, whose languages are ISO 639-2 codes.
inline constexpr EFI_GUID EFI_COMPONENT_NAME_PROTOCOL_GUID =
    "107a772c-d5e1-11d4-9a46-0090273fc14d"_guid;
