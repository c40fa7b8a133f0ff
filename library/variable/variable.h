// VariableLibrary: UEFI variables from DXE and from SMM.
//
// In SMM everything answers EFI_UNSUPPORTED until the SMM variable protocol is installed. Plain
// reads and writes are those of platform/runtime/variable.h, which needs no constructor.
#pragma once

#include "include/variables.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/variable.h"

namespace qyx {

struct VariableSettings {
  uint16_t softwareSmiPort = SoftwareSmiPort;
};

// EFI_NOT_FOUND when the flash device map has no `VariableStoreRegion`.
EFI_STATUS VarLibConstructor(const VariableSettings& settings = {});

// As the runtime services of the same names. Empty data deletes.
EFI_STATUS VarLibGetVariable(const VariableId& variable, size_t& size, void* data);
EFI_STATUS VarLibGetNextVariableName(size_t& nameSize, char16_t* name, EFI_GUID& guid);
EFI_STATUS VarLibSetVariable(const VariableId& variable, uint32_t attributes, ByteSpan data);

// The guarded write of DXE: through a software SMI where the platform has that path, and otherwise
// `VarLibSetVariable`. The SMI path cannot append. EFI_UNSUPPORTED once boot services have ended.
EFI_STATUS VarLibSetVariableViaSmi(const VariableId& variable, uint32_t attributes, ByteSpan data);

// A variable of any size.
Result<Bytes> VarLibGetVariable2(const VariableId& variable);
// The same, but empty on any failure.
Bytes VarLibGetVariableBuffer(const VariableId& variable);

// Like AllocateZeroPool, but null in DXE once boot services have ended.
[[nodiscard]] void* VarLibAllocateZeroPool(size_t size);

// In the memory-mapped flash, as the constructor found them. The region is empty when absent.
AddressRange VarLibFactoryCopyRegion();
uint64_t VarLibStoreHeaderAddress();

}  // namespace qyx
