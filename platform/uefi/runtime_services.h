// UEFI 2.8 runtime services: time, variables, reset and capsules.
#pragma once

#include "platform/uefi/boot_services.h"

inline constexpr EFI_GUID EFI_GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"_guid;
inline constexpr EFI_GUID EFI_IMAGE_SECURITY_DATABASE_GUID =
    "d719b2cb-3d3a-4596-a3bc-dad00e67656f"_guid;

inline constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x01;
inline constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x02;
inline constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 0x04;
inline constexpr uint32_t EFI_VARIABLE_HARDWARE_ERROR_RECORD = 0x08;
inline constexpr uint32_t EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS = 0x10;
inline constexpr uint32_t EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x20;
inline constexpr uint32_t EFI_VARIABLE_APPEND_WRITE = 0x40;

inline constexpr uint64_t EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x01;
inline constexpr uint64_t EFI_OS_INDICATIONS_TIMESTAMP_REVOCATION = 0x02;
inline constexpr uint64_t EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED = 0x04;
inline constexpr uint64_t EFI_OS_INDICATIONS_FMP_CAPSULE_SUPPORTED = 0x08;
inline constexpr uint64_t EFI_OS_INDICATIONS_CAPSULE_RESULT_VAR_SUPPORTED = 0x10;

inline constexpr uint32_t LOAD_OPTION_ACTIVE = 0x0001;
inline constexpr uint32_t LOAD_OPTION_FORCE_RECONNECT = 0x0002;
inline constexpr uint32_t LOAD_OPTION_HIDDEN = 0x0008;
inline constexpr uint32_t LOAD_OPTION_CATEGORY = 0x1F00;
inline constexpr uint32_t LOAD_OPTION_CATEGORY_BOOT = 0x0000;
inline constexpr uint32_t LOAD_OPTION_CATEGORY_APP = 0x0100;

// The start of a Boot#### variable. The description, device paths and optional data follow.
struct EFI_LOAD_OPTION {
  uint32_t Attributes;
  uint16_t FilePathListLength;
} PACKED;

inline constexpr int16_t EFI_UNSPECIFIED_TIMEZONE = 0x07FF;

struct EFI_TIME_CAPABILITIES {
  uint32_t Resolution;
  uint32_t Accuracy;
  BOOLEAN SetsToZero;
};

enum EFI_RESET_TYPE : uint32_t {
  EfiResetCold,
  EfiResetWarm,
  EfiResetShutdown,
  EfiResetPlatformSpecific
};

inline constexpr uint32_t CAPSULE_FLAGS_PERSIST_ACROSS_RESET = 0x10000;
inline constexpr uint32_t CAPSULE_FLAGS_POPULATE_SYSTEM_TABLE = 0x20000;
inline constexpr uint32_t CAPSULE_FLAGS_INITIATE_RESET = 0x40000;

struct EFI_CAPSULE_HEADER {
  EFI_GUID CapsuleGuid;
  uint32_t HeaderSize;
  uint32_t Flags;
  uint32_t CapsuleImageSize;
};
static_assert(sizeof(EFI_CAPSULE_HEADER) == 28);

struct EFI_CAPSULE_BLOCK_DESCRIPTOR {
  uint64_t Length;
  union {
    EFI_PHYSICAL_ADDRESS DataBlock;
    EFI_PHYSICAL_ADDRESS ContinuationPointer;
  } Union;
};

using EFI_GET_VARIABLE = EFI_STATUS(EFIAPI*)(const char16_t* VariableName,
                                             const EFI_GUID* VendorGuid, uint32_t* Attributes,
                                             size_t* DataSize, void* Data);
using EFI_GET_NEXT_VARIABLE_NAME = EFI_STATUS(EFIAPI*)(size_t* VariableNameSize,
                                                       char16_t* VariableName,
                                                       EFI_GUID* VendorGuid);
using EFI_SET_VARIABLE = EFI_STATUS(EFIAPI*)(const char16_t* VariableName,
                                             const EFI_GUID* VendorGuid, uint32_t Attributes,
                                             size_t DataSize, const void* Data);
using EFI_QUERY_VARIABLE_INFO = EFI_STATUS(EFIAPI*)(uint32_t Attributes,
                                                    uint64_t* MaximumVariableStorageSize,
                                                    uint64_t* RemainingVariableStorageSize,
                                                    uint64_t* MaximumVariableSize);

inline constexpr uint64_t EFI_RUNTIME_SERVICES_SIGNATURE = 0x56524553544e5552;

struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_STATUS(EFIAPI* GetTime)(EFI_TIME* Time, EFI_TIME_CAPABILITIES* Capabilities);
  EFI_STATUS(EFIAPI* SetTime)(const EFI_TIME* Time);
  EFI_STATUS(EFIAPI* GetWakeupTime)(BOOLEAN* Enabled, BOOLEAN* Pending, EFI_TIME* Time);
  EFI_STATUS(EFIAPI* SetWakeupTime)(BOOLEAN Enable, const EFI_TIME* Time);

  EFI_STATUS(EFIAPI* SetVirtualAddressMap)(size_t MemoryMapSize, size_t DescriptorSize,
                                           uint32_t DescriptorVersion,
                                           EFI_MEMORY_DESCRIPTOR* VirtualMap);
  EFI_STATUS(EFIAPI* ConvertPointer)(size_t DebugDisposition, void** Address);

  EFI_GET_VARIABLE GetVariable;
  EFI_GET_NEXT_VARIABLE_NAME GetNextVariableName;
  EFI_SET_VARIABLE SetVariable;

  EFI_STATUS(EFIAPI* GetNextHighMonotonicCount)(uint32_t* HighCount);
  void(EFIAPI* ResetSystem)(EFI_RESET_TYPE ResetType, EFI_STATUS ResetStatus, size_t DataSize,
                            const void* ResetData);

  EFI_STATUS(EFIAPI* UpdateCapsule)(EFI_CAPSULE_HEADER** CapsuleHeaderArray, size_t CapsuleCount,
                                    EFI_PHYSICAL_ADDRESS ScatterGatherList);
  EFI_STATUS(EFIAPI* QueryCapsuleCapabilities)(EFI_CAPSULE_HEADER** CapsuleHeaderArray,
                                               size_t CapsuleCount, uint64_t* MaximumCapsuleSize,
                                               EFI_RESET_TYPE* ResetType);
  EFI_QUERY_VARIABLE_INFO QueryVariableInfo;
};
static_assert(sizeof(EFI_RUNTIME_SERVICES) == 136);
