// The BIOS boot devices of a Compatibility Support Module (CSM 0.98, BBS 1.01).
#pragma once

#include "platform/uefi/base.h"

inline constexpr EFI_GUID EFI_LEGACY_BIOS_PROTOCOL_GUID =
    "db9a1e3d-45cb-4abb-853b-e5387fdb2e2d"_guid;

inline constexpr uint16_t BBS_FLOPPY = 0x01;
inline constexpr uint16_t BBS_HARDDISK = 0x02;
inline constexpr uint16_t BBS_CDROM = 0x03;
inline constexpr uint16_t BBS_EMBED_NETWORK = 0x06;
inline constexpr uint16_t BBS_BEV_DEVICE = 0x80;

struct BBS_TABLE {
  uint16_t BootPriority;
  uint32_t Bus;
  uint32_t Device;
  uint32_t Function;
  uint8_t Class;
  uint8_t SubClass;
  uint16_t MfgStringOffset;
  uint16_t MfgStringSegment;
  uint16_t DeviceType;
  uint16_t StatusFlags;
  uint16_t BootHandlerOffset;
  uint16_t BootHandlerSegment;
  uint16_t DescStringOffset;
  uint16_t DescStringSegment;
  uint32_t InitPerReserved;
  uint32_t AdditionalIrq13Handler;
  uint32_t AdditionalIrq18Handler;
  uint32_t AdditionalIrq19Handler;
  uint32_t AdditionalIrq40Handler;
  uint8_t AssignedDriveNumber;
  uint32_t AdditionalIrq41Handler;
  uint32_t AdditionalIrq46Handler;
  uint32_t IBV1;
  uint32_t IBV2;
} PACKED;
static_assert(sizeof(BBS_TABLE) == 69);
