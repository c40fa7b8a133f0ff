// Status codes (PI 1.7): how they are reported and how a listener receives them.
#pragma once

#include "platform/uefi/base.h"

using EFI_STATUS_CODE_TYPE = uint32_t;
using EFI_STATUS_CODE_VALUE = uint32_t;

inline constexpr uint32_t EFI_STATUS_CODE_TYPE_MASK = 0x000000FF;
inline constexpr uint32_t EFI_PROGRESS_CODE = 1;
inline constexpr uint32_t EFI_ERROR_CODE = 2;
inline constexpr uint32_t EFI_DEBUG_CODE = 3;

inline constexpr uint32_t EFI_STATUS_CODE_SEVERITY_MASK = 0xFF000000;
inline constexpr uint32_t EFI_ERROR_MINOR = 0x40000000;
inline constexpr uint32_t EFI_ERROR_MAJOR = 0x80000000;
inline constexpr uint32_t EFI_ERROR_UNRECOVERED = 0x90000000;

inline constexpr uint32_t EFI_COMPUTING_UNIT = 0x00000000;
inline constexpr uint32_t EFI_PERIPHERAL = 0x01000000;
inline constexpr uint32_t EFI_IO_BUS = 0x02000000;
inline constexpr uint32_t EFI_SOFTWARE = 0x03000000;
inline constexpr uint32_t EFI_SOFTWARE_DXE_CORE = 0x03040000;
inline constexpr uint32_t EFI_SOFTWARE_DXE_BS_DRIVER = 0x03050000;
inline constexpr uint32_t EFI_SOFTWARE_DXE_RT_DRIVER = 0x03060000;
inline constexpr uint32_t EFI_SOFTWARE_SMM_DRIVER = 0x03070000;
inline constexpr uint32_t EFI_SUBCLASS_SPECIFIC = 0x1000;
inline constexpr uint32_t EFI_OEM_SPECIFIC = 0x8000;

// `Size` bytes follow at `HeaderSize`.
struct EFI_STATUS_CODE_DATA {
  uint16_t HeaderSize;
  uint16_t Size;
  EFI_GUID Type;
};
static_assert(sizeof(EFI_STATUS_CODE_DATA) == 20);

using EFI_RSC_HANDLER_CALLBACK = EFI_STATUS(EFIAPI*)(EFI_STATUS_CODE_TYPE Type,
                                                     EFI_STATUS_CODE_VALUE Value, uint32_t Instance,
                                                     const EFI_GUID* CallerId,
                                                     const EFI_STATUS_CODE_DATA* Data);

struct EFI_STATUS_CODE_PROTOCOL {
  static constexpr EFI_GUID Guid = "d2b2b828-0826-48a7-b3df-983c006024f0"_guid;

  EFI_STATUS(EFIAPI* ReportStatusCode)(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value,
                                       uint32_t Instance, const EFI_GUID* CallerId,
                                       const EFI_STATUS_CODE_DATA* Data);
};

struct EFI_SMM_STATUS_CODE_PROTOCOL {
  static constexpr EFI_GUID Guid = "6afd2b77-98c1-4acd-a6f9-8a9439de0fb1"_guid;

  EFI_STATUS(EFIAPI* ReportStatusCode)(const EFI_SMM_STATUS_CODE_PROTOCOL* This,
                                       EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value,
                                       uint32_t Instance, const EFI_GUID* CallerId,
                                       const EFI_STATUS_CODE_DATA* Data);
};

struct EFI_RSC_HANDLER_PROTOCOL {
  static constexpr EFI_GUID Guid = "86212936-0e76-41c8-a03a-2af2fc1c39e2"_guid;

  EFI_STATUS(EFIAPI* Register)(EFI_RSC_HANDLER_CALLBACK Callback, EFI_TPL Tpl);
  EFI_STATUS(EFIAPI* Unregister)(EFI_RSC_HANDLER_CALLBACK Callback);
};

struct EFI_SMM_RSC_HANDLER_PROTOCOL {
  static constexpr EFI_GUID Guid = "2ff29fa7-5e80-4ed9-b380-017d3c554ff4"_guid;

  EFI_STATUS(EFIAPI* Register)(EFI_RSC_HANDLER_CALLBACK Callback);
  EFI_STATUS(EFIAPI* Unregister)(EFI_RSC_HANDLER_CALLBACK Callback);
};
