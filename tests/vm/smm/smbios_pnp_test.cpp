// SMI 0x47 against the real SMBIOS table, after the firmware has left.
#include "include/smbios_pnp.h"

#include "include/tool_smi.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/smbios.h"
#include "tests/support/hostile_values.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using enum PnpFunction;

// What the test keeps in the tool command buffer.
struct Exchange {
  std::array<uint8_t, 32> block;
  PnpFrame frame;
  uint8_t revision;
  uint16_t count, largest, length, handle;
  uint32_t address;
  std::array<uint8_t, 1024> structure;
};

uint32_t Far(const auto& field) { return static_cast<uint32_t>(AddressOf(&field)); }

uint32_t CallAt(uint32_t block) {
  SmiRegisters registers{
      .rax = SmbiosPnpSwSmi, .rbx = FlatCallerSignature, .rdx = SoftwareSmiPort, .rsi = block};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
  return static_cast<uint32_t>(registers.rax);
}

uint32_t Call(Exchange& exchange, const auto& block) {
  CheckSucceeded(WriteAt(exchange.block, 0, block));
  return CallAt(Far(exchange.block));
}

void CheckInformation(Exchange& shared, const SMBIOS_TABLE_ENTRY_POINT& entryPoint) {
  CheckEqual(Call(shared, GetInformationBlock{{.function = GetInformation},
                                              Far(shared.revision),
                                              Far(shared.count),
                                              Far(shared.largest),
                                              Far(shared.address),
                                              Far(shared.length)}),
             0);
  CheckEqual(shared.revision, entryPoint.SmbiosBcdRevision);
  CheckEqual(shared.count, entryPoint.NumberOfSmbiosStructures);
  CheckEqual(shared.largest, entryPoint.MaxStructureSize);
  CheckEqual(shared.address, entryPoint.TableAddress);
  CheckEqual(shared.length, entryPoint.TableLength);
}

// The structures, one after the other, must make up the table.
void CheckStructures(Exchange& shared, const SMBIOS_TABLE_ENTRY_POINT& entryPoint) {
  ByteReader table{BytesAt(PointerTo(entryPoint.TableAddress), entryPoint.TableLength)};
  shared.structure = {'_', 'S', 'M', '_'};
  shared.handle = 0;
  uint16_t count = 0;
  while (shared.handle != NoMoreHandles && Check(count++ < entryPoint.NumberOfSmbiosStructures)) {
    CheckEqual(Call(shared,
                    GetStructureBlock{
                        {.function = GetStructure}, Far(shared.handle), Far(shared.structure)}),
               0);
    size_t size = shared.structure[1] + 2;
    while (*ReadAt<uint16_t>(shared.structure, size - 2) != 0)
      ++size;
    Check(Equal(table.ReadBytes(size).ValueOr({}), std::span{shared.structure}.first(size)));
  }
  CheckEqual(count, entryPoint.NumberOfSmbiosStructures);
  Check(table.AtEnd());
}

void CheckRefusals(Exchange& shared, AddressRange buffer, AddressRange smram) {
  const uint32_t data = Far(shared.structure);
  CheckEqual(Call(shared, PnpBlockHeader{.function = SetStructure}), 0x82);
  CheckEqual(Call(shared, ControlBlock{{.function = Control}, 1, data, 1}), 0x85);
  CheckEqual(
      Call(shared,
           GetGpnvInformationBlock{{.function = GetGpnvInformation}, data, data, data, data}),
      0x83);
  for (const auto& [name, value] : HostilePointers(buffer, smram, sizeof(uint16_t))) {
    CheckEqual(CallAt(value), 0x84);
    CheckEqual(Call(shared, GetStructureBlock{{.function = GetStructure}, value, data}), 0x84);
  }
}

// A caller without the signature, whose segments the driver takes for those of real mode.
void CheckFrame(Exchange& shared) {
  uint16_t stackSegment = 0;
  asm volatile("mov %%ss, %0" : "=r"(stackSegment));
  CheckSucceeded(WriteAt(shared.block, 0, PnpBlockHeader{.function = GetChangeInformation}));
  shared.frame = {.blockSegment = 1, .blockOffset = Far(shared.block) - 16};
  SmiRegisters registers{
      .rax = SmbiosPnpSwSmi, .rdx = SoftwareSmiPort, .rsi = Far(shared.frame) - stackSegment * 16U};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
  CheckEqual(shared.frame.result, PnpResult::FunctionNotSupported);
}

void CheckTampering(Exchange& shared, SMBIOS_TABLE_ENTRY_POINT& entryPoint, AddressRange smram) {
  const GetStructureBlock block{
      {.function = GetStructure}, Far(shared.handle), Far(shared.structure)};
  {
    const ScopedValue moved{entryPoint, entryPoint};
    entryPoint.TableAddress = static_cast<uint32_t>(smram.base);
    CheckEqual(Call(shared, block), 0x82);
  }
  // This one sends the driver through the legacy region.
  entryPoint.AnchorString[0] = 0;
  CheckEqual(Call(shared, block), 0x82);
}

Result<AddressRange> FindSmram() {
  const auto* access = TRY(LocateProtocol<EFI_SMM_ACCESS2_PROTOCOL>());
  std::array<EFI_SMRAM_DESCRIPTOR, 8> regions{};
  size_t size = sizeof regions;
  TRY(access->GetCapabilities(access, &size, regions.data()));
  const EFI_SMRAM_DESCRIPTOR& last = regions[size / sizeof regions[0] - 1];
  return AddressRange{last.CpuStart, last.PhysicalSize};
}

}  // namespace

EFI_STATUS RunChecks() {
  auto& entryPoint =
      *static_cast<SMBIOS_TABLE_ENTRY_POINT*>(FindConfigurationTable(SMBIOS_TABLE_GUID));
  const AddressRange smram = MUST(FindSmram());
  MUST(LeaveFirmware());

  SmiRegisters tool{.rax = ToolRequest(ToolCommand::GetBuffers), .rbx = ToolSignature};
  RaiseSoftwareSmi(SoftwareSmiPort, tool);
  if (!Check(ToolCallSucceeded(tool.rax)))
    return EFI_ABORTED;
  const AddressRange buffer{static_cast<uint32_t>(tool.rcx), static_cast<uint32_t>(tool.rdx)};
  Exchange& shared = *PointerTo<Exchange>(buffer.base);

  CheckInformation(shared, entryPoint);
  CheckStructures(shared, entryPoint);
  CheckRefusals(shared, buffer, smram);
  CheckFrame(shared);
  CheckTampering(shared, entryPoint, smram);
  return EFI_SUCCESS;
}

}  // namespace qyx::test
