// The processor's I/O and memory space as a PI 1.7 protocol.
#pragma once

#include "platform/uefi/base.h"

enum EFI_CPU_IO_PROTOCOL_WIDTH : uint32_t {
  EfiCpuIoWidthUint8,
  EfiCpuIoWidthUint16,
  EfiCpuIoWidthUint32,
  EfiCpuIoWidthUint64,
};

struct EFI_CPU_IO2_PROTOCOL {
  static constexpr EFI_GUID Guid = "ad61f191-ae5f-4c0e-b9fa-e869d288c64f"_guid;

  struct Access {
    EFI_STATUS(EFIAPI* Read)(EFI_CPU_IO2_PROTOCOL* This, EFI_CPU_IO_PROTOCOL_WIDTH Width,
                             uint64_t Address, size_t Count, void* Buffer);
    EFI_STATUS(EFIAPI* Write)(EFI_CPU_IO2_PROTOCOL* This, EFI_CPU_IO_PROTOCOL_WIDTH Width,
                              uint64_t Address, size_t Count, void* Buffer);
  };
  Access Mem;
  Access Io;
};
