// The Plug and Play functions of SMBIOS 2.x, as `SmbiosPnpSmm` serves them through a software SMI.
//
// Every caller has `SmbiosPnpSwSmi` in AL and the command port in DX.
//
//            A flat 32-bit caller       Any other caller
//   EBX      `FlatCallerSignature`      CR3, with bit 0 set when paging is on
//   ECX                                 CR4
//   ESI      the parameter block        a `PnpFrame`, in segment SS
//   EDI                                 with paging, the base of every segment but 0x10
//   result   EAX                        `PnpFrame::result`
#pragma once

#include <array>

#include "platform/uefi/smm.h"

namespace qyx {

inline constexpr uint8_t SmbiosPnpSwSmi = 0x47;
inline constexpr uint32_t FlatCallerSignature = 0x42534924;  // "$ISB"

enum class PnpFunction : uint16_t {
  GetInformation = 0x50,
  GetStructure = 0x51,
  SetStructure = 0x52,
  GetChangeInformation = 0x53,
  Control = 0x54,
  GetGpnvInformation = 0x55,
  ReadGpnv = 0x56,
  WriteGpnv = 0x57,
};

enum class PnpResult : uint16_t {
  Success = 0x00,
  FunctionNotSupported = 0x82,
  InvalidHandle = 0x83,
  BadParameter = 0x84,
  InvalidSubfunction = 0x85,
  ReadOnly = 0x8D,  // The flash could not be written.
};

// What follows the last structure, and the last GPNV area.
inline constexpr uint16_t NoMoreHandles = 0xFFFF;

struct PnpFrame {
  PnpResult result;
  std::array<uint8_t, 0x1E> unused1;
  uint16_t blockSegment;
  std::array<uint8_t, 0x0A> unused2;
  uint32_t blockOffset;
};
static_assert(sizeof(PnpFrame) == 0x30);

// A linear address from a flat caller; from any other, a segment above a 16-bit offset.
using FarPointer = uint32_t;

// A parameter block is the caller's stack at the call.
struct PnpBlockHeader {
  std::array<uint8_t, 6> unused;
  PnpFunction function;
} PACKED;

struct GetInformationBlock {
  PnpBlockHeader header;
  FarPointer revision;              // To 8 bits.
  FarPointer structureCount;        // 16 bits.
  FarPointer largestStructureSize;  // 16 bits.
  FarPointer tableAddress;          // 32 bits.
  FarPointer tableLength;           // 16 bits.
  uint16_t selector;
} PACKED;
static_assert(sizeof(GetInformationBlock) == 30);

struct GetStructureBlock {
  PnpBlockHeader header;
  FarPointer handle;  // To 16 bits, which become the next structure's handle.
  FarPointer
      buffer;  // If it begins with the entry point's anchor, handle 0 is the first structure.
  std::array<uint16_t, 2> selectors;
} PACKED;
static_assert(sizeof(GetStructureBlock) == 20);

struct ControlBlock {
  PnpBlockHeader header;
  uint16_t subfunction;
  FarPointer data;
  uint8_t control;  // Bit 0 clear: only check the parameters.
  std::array<uint16_t, 2> selectors;
} PACKED;
static_assert(sizeof(ControlBlock) == 19);

struct GetGpnvInformationBlock {
  PnpBlockHeader header;
  FarPointer handle;          // To 16 bits, which become the next area's handle.
  FarPointer minimumSize;     // 16 bits.
  FarPointer size;            // 16 bits.
  FarPointer storageAddress;  // 32 bits.
  uint16_t selector;
} PACKED;
static_assert(sizeof(GetGpnvInformationBlock) == 26);

struct ReadGpnvBlock {
  PnpBlockHeader header;
  uint16_t handle;
  FarPointer buffer;
  std::array<uint8_t, 8> unused;
} PACKED;
static_assert(sizeof(ReadGpnvBlock) == 22);

struct WriteGpnvBlock {
  PnpBlockHeader header;
  uint16_t handle;
  FarPointer buffer;
  std::array<uint8_t, 6> unused;
} PACKED;
static_assert(sizeof(WriteGpnvBlock) == 20);

// What the driver's DXE half tells its SMM half at ready-to-boot.
struct SmbiosEntryPointMessage {
  static constexpr EFI_GUID Guid = "3a9db872-7a03-4b99-a9cd-b853012dbd5c"_guid;
  static constexpr uint64_t SetEntryPoints = 1;

  struct Data {
    uint64_t command = SetEntryPoints;
    uint64_t reserved = 0;
    uint64_t entryPoint2 = 0;  // Either is 0 when there is none.
    uint64_t entryPoint3 = 0;
  };

  EFI_SMM_COMMUNICATE_HEADER header{Guid, sizeof(Data)};
  Data data;
};
static_assert(sizeof(SmbiosEntryPointMessage) == 56);

// Installed in SMM, without an interface, when a legacy operating system is started.
struct EDKII_SMM_LEGACY_BOOT_PROTOCOL {
  static constexpr EFI_GUID Guid = "85a8ab57-0644-4110-850f-981322047070"_guid;
};

}  // namespace qyx
