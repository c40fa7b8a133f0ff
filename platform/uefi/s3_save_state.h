// Recording the boot script that a resume from S3 replays (PI 1.7, volume 5).
#pragma once

#include "platform/uefi/base.h"

enum EFI_BOOT_SCRIPT_WIDTH : uint32_t {
  EfiBootScriptWidthUint8,
  EfiBootScriptWidthUint16,
  EfiBootScriptWidthUint32,
  EfiBootScriptWidthUint64,
};

// These take a width, a uint64_t address, a size_t count and a pointer to the values.
inline constexpr size_t EFI_BOOT_SCRIPT_IO_WRITE_OPCODE = 0x00;
inline constexpr size_t EFI_BOOT_SCRIPT_MEM_WRITE_OPCODE = 0x02;
inline constexpr size_t EFI_BOOT_SCRIPT_PCI_CONFIG_WRITE_OPCODE = 0x04;
// This takes a width, a uint64_t address, and pointers to the bits to set and to the bits to keep.
inline constexpr size_t EFI_BOOT_SCRIPT_PCI_CONFIG_READ_WRITE_OPCODE = 0x05;

// The address of the PCI opcodes, in segment 0.
struct EFI_BOOT_SCRIPT_PCI_ADDRESS {
  uint8_t Register;
  uint8_t Function;
  uint8_t Device;
  uint8_t Bus;
  uint32_t ExtendedRegister;  // Takes the place of `Register` unless it is 0.
};
static_assert(sizeof(EFI_BOOT_SCRIPT_PCI_ADDRESS) == 8);

struct EFI_S3_SMM_SAVE_STATE_PROTOCOL {
  static constexpr EFI_GUID Guid = "320afe62-e593-49cb-a9f1-d4c2f4af014c"_guid;

  EFI_STATUS(EFIAPI* Write)(const EFI_S3_SMM_SAVE_STATE_PROTOCOL* This, size_t OpCode, ...);
  void* Insert;
  void* Label;
  void* Compare;
};
