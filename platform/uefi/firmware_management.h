// UEFI 2.8 firmware update: the management protocol, the resource table and capsule results.
#pragma once

#include "platform/uefi/base.h"

inline constexpr uint64_t IMAGE_ATTRIBUTE_IMAGE_UPDATABLE = 0x1;
inline constexpr uint64_t IMAGE_ATTRIBUTE_RESET_REQUIRED = 0x2;
inline constexpr uint64_t IMAGE_ATTRIBUTE_IN_USE = 0x8;

inline constexpr uint32_t IMAGE_UPDATABLE_VALID = 0x1;
inline constexpr uint32_t IMAGE_UPDATABLE_INVALID = 0x2;
inline constexpr uint32_t IMAGE_UPDATABLE_INVALID_TYPE = 0x4;
inline constexpr uint32_t IMAGE_UPDATABLE_INVALID_OLD = 0x8;

enum LAST_ATTEMPT_STATUS : uint32_t {
  LAST_ATTEMPT_STATUS_SUCCESS,
  LAST_ATTEMPT_STATUS_ERROR_UNSUCCESSFUL,
  LAST_ATTEMPT_STATUS_ERROR_INSUFFICIENT_RESOURCES,
  LAST_ATTEMPT_STATUS_ERROR_INCORRECT_VERSION,
  LAST_ATTEMPT_STATUS_ERROR_INVALID_FORMAT,
  LAST_ATTEMPT_STATUS_ERROR_AUTH_ERROR,
  LAST_ATTEMPT_STATUS_ERROR_PWR_EVT_AC,
  LAST_ATTEMPT_STATUS_ERROR_PWR_EVT_BATT,
};

inline constexpr uint32_t EFI_FIRMWARE_IMAGE_DESCRIPTOR_VERSION = 4;

struct EFI_FIRMWARE_IMAGE_DESCRIPTOR {
  uint8_t ImageIndex;
  alignas(4) EFI_GUID ImageTypeId;
  uint64_t ImageId;
  const char16_t* ImageIdName;
  uint32_t Version;
  const char16_t* VersionName;
  size_t Size;
  uint64_t AttributesSupported;
  uint64_t AttributesSetting;
  uint64_t Compatibilities;
  uint32_t LowestSupportedImageVersion;  // From version 2 on.
  uint32_t LastAttemptVersion;           // From version 3 on.
  LAST_ATTEMPT_STATUS LastAttemptStatus;
  uint64_t HardwareInstance;
  const void* Dependencies;  // From version 4 on.
};
static_assert(sizeof(EFI_FIRMWARE_IMAGE_DESCRIPTOR) == 120);
static_assert(offsetof(EFI_FIRMWARE_IMAGE_DESCRIPTOR, ImageTypeId) == 4);

using EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS = EFI_STATUS(EFIAPI*)(size_t Completion);

struct EFI_FIRMWARE_MANAGEMENT_PROTOCOL {
  static constexpr EFI_GUID Guid = "86c77a67-0b97-4633-a187-49104d0685c7"_guid;

  EFI_STATUS(EFIAPI* GetImageInfo)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This, size_t* ImageInfoSize,
                                   EFI_FIRMWARE_IMAGE_DESCRIPTOR* ImageInfo,
                                   uint32_t* DescriptorVersion, uint8_t* DescriptorCount,
                                   size_t* DescriptorSize, uint32_t* PackageVersion,
                                   char16_t** PackageVersionName);
  EFI_STATUS(EFIAPI* GetImage)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This, uint8_t ImageIndex,
                               void* Image, size_t* ImageSize);
  EFI_STATUS(EFIAPI* SetImage)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This, uint8_t ImageIndex,
                               const void* Image, size_t ImageSize, const void* VendorCode,
                               EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS Progress,
                               char16_t** AbortReason);
  EFI_STATUS(EFIAPI* CheckImage)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This, uint8_t ImageIndex,
                                 const void* Image, size_t ImageSize, uint32_t* ImageUpdatable);
  EFI_STATUS(EFIAPI* GetPackageInfo)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This,
                                     uint32_t* PackageVersion, char16_t** PackageVersionName,
                                     uint32_t* PackageVersionNameMaxLen,
                                     uint64_t* AttributesSupported, uint64_t* AttributesSetting);
  EFI_STATUS(EFIAPI* SetPackageInfo)(EFI_FIRMWARE_MANAGEMENT_PROTOCOL* This, const void* Image,
                                     size_t ImageSize, const void* VendorCode,
                                     uint32_t PackageVersion, const char16_t* PackageVersionName);
};

inline constexpr EFI_GUID EFI_SYSTEM_RESOURCE_TABLE_GUID =
    "b122a263-3661-4f68-9929-78f8b0d62180"_guid;
inline constexpr uint64_t EFI_SYSTEM_RESOURCE_TABLE_FIRMWARE_RESOURCE_VERSION = 1;
inline constexpr uint32_t ESRT_FW_TYPE_SYSTEMFIRMWARE = 1;
inline constexpr uint32_t ESRT_FW_TYPE_DEVICEFIRMWARE = 2;

// The entries follow.
struct EFI_SYSTEM_RESOURCE_TABLE {
  uint32_t FwResourceCount;
  uint32_t FwResourceCountMax;
  uint64_t FwResourceVersion;
};
static_assert(sizeof(EFI_SYSTEM_RESOURCE_TABLE) == 16);

struct EFI_SYSTEM_RESOURCE_ENTRY {
  EFI_GUID FwClass;
  uint32_t FwType;
  uint32_t FwVersion;
  uint32_t LowestSupportedFwVersion;
  uint32_t CapsuleFlags;
  uint32_t LastAttemptVersion;
  LAST_ATTEMPT_STATUS LastAttemptStatus;
};
static_assert(sizeof(EFI_SYSTEM_RESOURCE_ENTRY) == 40);

inline constexpr EFI_GUID EFI_CAPSULE_REPORT_GUID = "39b68c46-f7fb-441b-b6ec-16b0f69821f3"_guid;

struct EFI_CAPSULE_RESULT_VARIABLE_HEADER {
  uint32_t VariableTotalSize;
  uint32_t Reserved;
  EFI_GUID CapsuleGuid;
  EFI_TIME CapsuleProcessed;
  EFI_STATUS CapsuleStatus;
};
static_assert(sizeof(EFI_CAPSULE_RESULT_VARIABLE_HEADER) == 48);
