// UEFI 2.8 device paths: the common nodes, and the conversion to and from text.
#pragma once

#include "platform/uefi/base.h"

struct EFI_DEVICE_PATH_PROTOCOL {
  static constexpr EFI_GUID Guid = "09576e91-6d3f-11d2-8e39-00a0c969723b"_guid;

  uint8_t Type;
  uint8_t SubType;
  uint8_t Length[2];
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

inline constexpr uint8_t HARDWARE_DEVICE_PATH = 0x01;
inline constexpr uint8_t HW_PCI_DP = 0x01;
inline constexpr uint8_t HW_PCCARD_DP = 0x02;
inline constexpr uint8_t HW_MEMMAP_DP = 0x03;
inline constexpr uint8_t HW_VENDOR_DP = 0x04;
inline constexpr uint8_t HW_CONTROLLER_DP = 0x05;

inline constexpr uint8_t ACPI_DEVICE_PATH = 0x02;
inline constexpr uint8_t ACPI_DP = 0x01;
inline constexpr uint8_t ACPI_EXTENDED_DP = 0x02;
inline constexpr uint8_t ACPI_ADR_DP = 0x03;

inline constexpr uint8_t MESSAGING_DEVICE_PATH = 0x03;
inline constexpr uint8_t MSG_ATAPI_DP = 0x01;
inline constexpr uint8_t MSG_SCSI_DP = 0x02;
inline constexpr uint8_t MSG_FIBRECHANNEL_DP = 0x03;
inline constexpr uint8_t MSG_1394_DP = 0x04;
inline constexpr uint8_t MSG_USB_DP = 0x05;
inline constexpr uint8_t MSG_I2O_DP = 0x06;
inline constexpr uint8_t MSG_INFINIBAND_DP = 0x09;
inline constexpr uint8_t MSG_VENDOR_DP = 0x0A;
inline constexpr uint8_t MSG_MAC_ADDR_DP = 0x0B;
inline constexpr uint8_t MSG_IPv4_DP = 0x0C;
inline constexpr uint8_t MSG_IPv6_DP = 0x0D;
inline constexpr uint8_t MSG_UART_DP = 0x0E;
inline constexpr uint8_t MSG_USB_CLASS_DP = 0x0F;
inline constexpr uint8_t MSG_USB_WWID_DP = 0x10;
inline constexpr uint8_t MSG_DEVICE_LOGICAL_UNIT_DP = 0x11;
inline constexpr uint8_t MSG_SATA_DP = 0x12;
inline constexpr uint8_t MSG_ISCSI_DP = 0x13;
inline constexpr uint8_t MSG_VLAN_DP = 0x14;
inline constexpr uint8_t MSG_NVME_NAMESPACE_DP = 0x17;
inline constexpr uint8_t MSG_URI_DP = 0x18;
inline constexpr uint8_t MSG_UFS_DP = 0x19;
inline constexpr uint8_t MSG_SD_DP = 0x1A;
inline constexpr uint8_t MSG_EMMC_DP = 0x1D;

inline constexpr uint8_t MEDIA_DEVICE_PATH = 0x04;
inline constexpr uint8_t MEDIA_HARDDRIVE_DP = 0x01;
inline constexpr uint8_t MEDIA_CDROM_DP = 0x02;
inline constexpr uint8_t MEDIA_VENDOR_DP = 0x03;
inline constexpr uint8_t MEDIA_FILEPATH_DP = 0x04;
inline constexpr uint8_t MEDIA_PROTOCOL_DP = 0x05;
inline constexpr uint8_t MEDIA_PIWG_FW_FILE_DP = 0x06;
inline constexpr uint8_t MEDIA_PIWG_FW_VOL_DP = 0x07;

inline constexpr uint8_t BBS_DEVICE_PATH = 0x05;
inline constexpr uint8_t BBS_BBS_DP = 0x01;

inline constexpr uint8_t END_DEVICE_PATH_TYPE = 0x7F;
inline constexpr uint8_t END_INSTANCE_DEVICE_PATH_SUBTYPE = 0x01;
inline constexpr uint8_t END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

struct PCI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t Function;
  uint8_t Device;
} PACKED;
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

struct MEMMAP_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t MemoryType;
  EFI_PHYSICAL_ADDRESS StartingAddress;
  EFI_PHYSICAL_ADDRESS EndingAddress;
} PACKED;
static_assert(sizeof(MEMMAP_DEVICE_PATH) == 24);

struct VENDOR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID Guid;
} PACKED;
static_assert(sizeof(VENDOR_DEVICE_PATH) == 20);

struct CONTROLLER_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t ControllerNumber;
} PACKED;
static_assert(sizeof(CONTROLLER_DEVICE_PATH) == 8);

// The compressed EISA form of "PNPxxxx".
constexpr uint32_t EISA_PNP_ID(uint16_t product) { return uint32_t{product} << 16 | 0x41D0; }

struct ACPI_HID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t HID;
  uint32_t UID;
} PACKED;
static_assert(sizeof(ACPI_HID_DEVICE_PATH) == 12);

struct ACPI_ADR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t ADR;
} PACKED;
static_assert(sizeof(ACPI_ADR_DEVICE_PATH) == 8);

struct ATAPI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t PrimarySecondary;
  uint8_t SlaveMaster;
  uint16_t Lun;
} PACKED;
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct SCSI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t Pun;
  uint16_t Lun;
} PACKED;
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct USB_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint8_t ParentPortNumber;
  uint8_t InterfaceNumber;
} PACKED;
static_assert(sizeof(USB_DEVICE_PATH) == 6);

struct USB_CLASS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t VendorId;
  uint16_t ProductId;
  uint8_t DeviceClass;
  uint8_t DeviceSubClass;
  uint8_t DeviceProtocol;
} PACKED;
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

// The serial number follows, in UCS-2 and without a terminator.
struct USB_WWID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t InterfaceNumber;
  uint16_t VendorId;
  uint16_t ProductId;
} PACKED;
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct SATA_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t HBAPortNumber;
  uint16_t PortMultiplierPortNumber;
  uint16_t Lun;
} PACKED;
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

struct NVME_NAMESPACE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t NamespaceId;
  uint64_t NamespaceUuid;
} PACKED;
static_assert(sizeof(NVME_NAMESPACE_DEVICE_PATH) == 16);

struct EFI_MAC_ADDRESS {
  uint8_t Addr[32];
};

struct MAC_ADDR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_MAC_ADDRESS MacAddress;
  uint8_t IfType;
} PACKED;
static_assert(sizeof(MAC_ADDR_DEVICE_PATH) == 37);

struct UART_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t Reserved;
  uint64_t BaudRate;
  uint8_t DataBits;
  uint8_t Parity;
  uint8_t StopBits;
} PACKED;
static_assert(sizeof(UART_DEVICE_PATH) == 19);

inline constexpr uint8_t MBR_TYPE_PCAT = 0x01;
inline constexpr uint8_t MBR_TYPE_EFI_PARTITION_TABLE_HEADER = 0x02;
inline constexpr uint8_t NO_DISK_SIGNATURE = 0x00;
inline constexpr uint8_t SIGNATURE_TYPE_MBR = 0x01;
inline constexpr uint8_t SIGNATURE_TYPE_GUID = 0x02;

struct HARDDRIVE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t PartitionNumber;
  uint64_t PartitionStart;
  uint64_t PartitionSize;
  uint8_t Signature[16];
  uint8_t MBRType;
  uint8_t SignatureType;
} PACKED;
static_assert(sizeof(HARDDRIVE_DEVICE_PATH) == 42);

struct CDROM_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint32_t BootEntry;
  uint64_t PartitionStart;
  uint64_t PartitionSize;
} PACKED;
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

struct MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID FvFileName;
} PACKED;
static_assert(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) == 20);

struct MEDIA_FW_VOL_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_GUID FvName;
} PACKED;
static_assert(sizeof(MEDIA_FW_VOL_DEVICE_PATH) == 20);

// A terminated ASCII description follows.
struct BBS_BBS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  uint16_t DeviceType;
  uint16_t StatusFlag;
} PACKED;
static_assert(sizeof(BBS_BBS_DEVICE_PATH) == 8);

// The results of both protocols are pool memory that the caller frees.
struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
  static constexpr EFI_GUID Guid = "8b843e20-8132-4852-90cc-551a4e4a7f1c"_guid;

  char16_t*(EFIAPI* ConvertDeviceNodeToText)(const EFI_DEVICE_PATH_PROTOCOL* DeviceNode,
                                             BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
  char16_t*(EFIAPI* ConvertDevicePathToText)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                             BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
};

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
  static constexpr EFI_GUID Guid = "05c99a21-c70f-4ad2-8a5f-35df3343f51e"_guid;

  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* ConvertTextToDeviceNode)(const char16_t* TextDeviceNode);
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* ConvertTextToDevicePath)(const char16_t* TextDevicePath);
};
