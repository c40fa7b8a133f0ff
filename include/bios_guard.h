// The chipset's BIOS Guard service, in the SMM database.
#pragma once

#include "platform/runtime/variable.h"

namespace qyx {

// `Write` and `Erase` only queue their work; `Execute` does it. Addresses are flash offsets.
struct BiosGuardProtocol {
  static constexpr EFI_GUID Guid = "17565311-4b71-4340-88aa-dc9f4422e53a"_guid;
  static constexpr uint32_t MaxWriteLength = 0x10000;
  static constexpr uint32_t EraseBlockSize = 0x1000;

  void(EFIAPI* Write)(BiosGuardProtocol* self, uint32_t address, uint32_t length,
                      const uint8_t* data);
  void(EFIAPI* Erase)(BiosGuardProtocol* self, uint32_t address);
  // With `biosUpdate` it runs the signed package in the update area instead of the queue.
  EFI_STATUS(EFIAPI* Execute)(BiosGuardProtocol* self, BOOLEAN biosUpdate);
};
static_assert(sizeof(BiosGuardProtocol) == 24);

// A bit of a model-specific register.
struct MsrFlag {
  uint32_t index;
  uint64_t mask;
};

inline constexpr MsrFlag BiosGuardSupported{0xCE, uint64_t{1} << 35};
inline constexpr MsrFlag BiosGuardLocked{0x110, 1 << 0};
inline constexpr MsrFlag BiosGuardEnabled{0x110, 1 << 1};
// Holds the outcome of the last package.
inline constexpr uint32_t BiosGuardResultMsr = 0x115;

// One byte. Not 0 when BIOS Guard is in use, though a flash-update boot has left it off.
inline constexpr VariableId BiosGuardStatusVariable{u"BiosGuardStatus",
                                                    "9c57c6e2-4c78-42d9-9051-96b9d80c9c92"_guid};

// A field of a hand-off block, counted from the start of the block's header.
template <typename T>
struct HobField {
  EFI_GUID hob;
  size_t offset;
};

// The update area lies below a top, behind memory that is set aside. All three are in megabytes.
inline constexpr EFI_GUID BiosGuardHob = "66f0c42d-0d0e-4c23-93c0-2d5295dc5e21"_guid;
inline constexpr HobField<uint64_t> BiosGuardModuleField{BiosGuardHob, 776};  // 0 for none.
inline constexpr HobField<uint8_t> BiosGuardAreaSizeField{BiosGuardHob, 792};
inline constexpr HobField<uint8_t> BiosGuardSetAsideField{
    "762fa2e6-ea3b-41c8-8c52-63766d7039e0"_guid, 25};
inline constexpr HobField<uint32_t> BiosGuardTopField{"6210d62f-418d-4999-a245-22100a5dea44"_guid,
                                                      36};

// An update package is this header, its script and its data. Its certificate follows.
struct BiosGuardPackageHeader {
  static constexpr size_t CertificateSize = 524;
  // In the update area, the certificate lies this far before the end.
  static constexpr size_t CertificateDistance = 0x28000;

  uint8_t reserved1[28];
  uint32_t scriptSize;
  uint32_t dataSize;
  uint8_t reserved2[12];
};
static_assert(sizeof(BiosGuardPackageHeader) == 48);

}  // namespace qyx
