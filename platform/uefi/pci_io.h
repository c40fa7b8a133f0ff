// UEFI 2.8 access to one PCI function.
#pragma once

#include "platform/uefi/boot_services.h"

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t {
  EfiPciIoWidthUint8,
  EfiPciIoWidthUint16,
  EfiPciIoWidthUint32,
  EfiPciIoWidthUint64
};

enum EFI_PCI_IO_PROTOCOL_OPERATION : uint32_t {
  EfiPciIoOperationBusMasterRead,
  EfiPciIoOperationBusMasterWrite,
  EfiPciIoOperationBusMasterCommonBuffer
};

enum EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION : uint32_t {
  EfiPciIoAttributeOperationGet,
  EfiPciIoAttributeOperationSet,
  EfiPciIoAttributeOperationEnable,
  EfiPciIoAttributeOperationDisable,
  EfiPciIoAttributeOperationSupported
};

inline constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_IO = 0x100;
inline constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_MEMORY = 0x200;
inline constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_BUS_MASTER = 0x400;
inline constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE = 0x8000;

// PCI class codes.
inline constexpr uint8_t PCI_CLASS_SERIAL = 0x0C;
inline constexpr uint8_t PCI_CLASS_SERIAL_USB = 0x03;

struct EFI_PCI_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "4cf5b200-68b8-4ca5-9eec-b23e3f50029a"_guid;

  using Poll = EFI_STATUS(EFIAPI*)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_WIDTH Width,
                                   uint8_t BarIndex, uint64_t Offset, uint64_t Mask, uint64_t Value,
                                   uint64_t Delay, uint64_t* Result);
  using BarTransfer = EFI_STATUS(EFIAPI*)(EFI_PCI_IO_PROTOCOL* This,
                                          EFI_PCI_IO_PROTOCOL_WIDTH Width, uint8_t BarIndex,
                                          uint64_t Offset, size_t Count, void* Buffer);
  using ConfigTransfer = EFI_STATUS(EFIAPI*)(EFI_PCI_IO_PROTOCOL* This,
                                             EFI_PCI_IO_PROTOCOL_WIDTH Width, uint32_t Offset,
                                             size_t Count, void* Buffer);

  Poll PollMem;
  Poll PollIo;
  struct {
    BarTransfer Read;
    BarTransfer Write;
  } Mem, Io;
  struct {
    ConfigTransfer Read;
    ConfigTransfer Write;
  } Pci;
  EFI_STATUS(EFIAPI* CopyMem)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_WIDTH Width,
                              uint8_t DestBarIndex, uint64_t DestOffset, uint8_t SrcBarIndex,
                              uint64_t SrcOffset, size_t Count);
  EFI_STATUS(EFIAPI* Map)(EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_OPERATION Operation,
                          void* HostAddress, size_t* NumberOfBytes,
                          EFI_PHYSICAL_ADDRESS* DeviceAddress, void** Mapping);
  EFI_STATUS(EFIAPI* Unmap)(EFI_PCI_IO_PROTOCOL* This, void* Mapping);
  EFI_STATUS(EFIAPI* AllocateBuffer)(EFI_PCI_IO_PROTOCOL* This, EFI_ALLOCATE_TYPE Type,
                                     EFI_MEMORY_TYPE MemoryType, size_t Pages, void** HostAddress,
                                     uint64_t Attributes);
  EFI_STATUS(EFIAPI* FreeBuffer)(EFI_PCI_IO_PROTOCOL* This, size_t Pages, void* HostAddress);
  EFI_STATUS(EFIAPI* Flush)(EFI_PCI_IO_PROTOCOL* This);
  EFI_STATUS(EFIAPI* GetLocation)(EFI_PCI_IO_PROTOCOL* This, size_t* SegmentNumber,
                                  size_t* BusNumber, size_t* DeviceNumber, size_t* FunctionNumber);
  EFI_STATUS(EFIAPI* Attributes)(EFI_PCI_IO_PROTOCOL* This,
                                 EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION Operation,
                                 uint64_t Attributes, uint64_t* Result);
  EFI_STATUS(EFIAPI* GetBarAttributes)(EFI_PCI_IO_PROTOCOL* This, uint8_t BarIndex,
                                       uint64_t* Supports, void** Resources);
  EFI_STATUS(EFIAPI* SetBarAttributes)(EFI_PCI_IO_PROTOCOL* This, uint64_t Attributes,
                                       uint8_t BarIndex, uint64_t* Offset, uint64_t* Length);
  uint64_t RomSize;
  void* RomImage;
};
static_assert(sizeof(EFI_PCI_IO_PROTOCOL) == 160);
