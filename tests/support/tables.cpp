#include "tests/support/tables.h"

#include <algorithm>
#include <array>

#include "tests/support/service.h"

namespace qyx::test {
namespace {

constexpr uint32_t HandOffVersion = 9;

constexpr auto CrcOfByte = [] {
  constexpr uint32_t Polynomial = 0xEDB88320;
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = crc >> 1 ^ (crc & 1 ? Polynomial : 0);
    table[byte] = crc;
  }
  return table;
}();

// The two variadic services take their arguments as the Microsoft convention passes them.
std::vector<FakeProtocols::Interface> ReadInterfaces(__builtin_ms_va_list& arguments) {
  std::vector<FakeProtocols::Interface> interfaces;
  while (const auto* guid = __builtin_va_arg(arguments, const EFI_GUID*))
    interfaces.push_back({guid, __builtin_va_arg(arguments, void*)});
  return interfaces;
}

EFI_STATUS EFIAPI InstallMultiple(EFI_HANDLE* handle, ...) {
  TRY(Bed().EnterService("InstallMultipleProtocolInterfaces", TestBed::Phase::Boot));
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, handle);
  const auto interfaces = ReadInterfaces(arguments);
  __builtin_ms_va_end(arguments);
  return Bed().protocols.InstallMultiple(handle, interfaces);
}

EFI_STATUS EFIAPI UninstallMultiple(EFI_HANDLE handle, ...) {
  TRY(Bed().EnterService("UninstallMultipleProtocolInterfaces", TestBed::Phase::Boot));
  __builtin_ms_va_list arguments;
  __builtin_ms_va_start(arguments, handle);
  const auto interfaces = ReadInterfaces(arguments);
  __builtin_ms_va_end(arguments);
  return Bed().protocols.UninstallMultiple(handle, interfaces);
}

void FillMemoryAndEventServices(EFI_BOOT_SERVICES& boot) {
  SERVE(boot, AllocatePages, Boot, memory);
  SERVE(boot, FreePages, Boot, memory);
  SERVE(boot, GetMemoryMap, Boot, memory);
  SERVE(boot, AllocatePool, Boot, memory);
  SERVE(boot, FreePool, Boot, memory);

  SERVE(boot, CreateEvent, Boot, events);
  SERVE(boot, CreateEventEx, Boot, events);
  SERVE(boot, WaitForEvent, Boot, events);
  SERVE(boot, CloseEvent, Boot, events);
  SERVE(boot, CheckEvent, Boot, events);
  SERVE_AS(boot, RaiseTPL, Boot, TPL_HIGH_LEVEL, events, RaiseTPL);
  SERVE_AS(boot, RestoreTPL, Boot, TPL_HIGH_LEVEL, events, RestoreTPL);
  SERVE_AS(boot, SetTimer, Boot, TPL_HIGH_LEVEL, events, SetTimer);
  SERVE_AS(boot, SignalEvent, Boot, TPL_HIGH_LEVEL, events, SignalEvent);
  SERVE_AS(boot, Stall, Boot, TPL_HIGH_LEVEL, events, Stall);
}

void FillProtocolServices(EFI_BOOT_SERVICES& boot) {
  SERVE(boot, InstallProtocolInterface, Boot, protocols);
  SERVE(boot, ReinstallProtocolInterface, Boot, protocols);
  SERVE(boot, UninstallProtocolInterface, Boot, protocols);
  SERVE(boot, HandleProtocol, Boot, protocols);
  SERVE(boot, RegisterProtocolNotify, Boot, protocols);
  SERVE(boot, LocateHandle, Boot, protocols);
  SERVE(boot, LocateDevicePath, Boot, protocols);
  SERVE(boot, ConnectController, Boot, protocols);
  SERVE(boot, DisconnectController, Boot, protocols);
  SERVE(boot, OpenProtocol, Boot, protocols);
  SERVE(boot, CloseProtocol, Boot, protocols);
  SERVE(boot, OpenProtocolInformation, Boot, protocols);
  SERVE(boot, ProtocolsPerHandle, Boot, protocols);
  SERVE(boot, LocateHandleBuffer, Boot, protocols);
  SERVE(boot, LocateProtocol, Boot, protocols);
  boot.InstallMultipleProtocolInterfaces = InstallMultiple;
  boot.UninstallMultipleProtocolInterfaces = UninstallMultiple;
}

void FillOtherBootServices(EFI_BOOT_SERVICES& boot) {
  SERVE_AS(boot, LoadImage, Boot, TPL_CALLBACK, images, LoadImage);
  SERVE_AS(boot, StartImage, Boot, TPL_CALLBACK, images, StartImage);
  SERVE_AS(boot, UnloadImage, Boot, TPL_CALLBACK, images, UnloadImage);
  SERVE_AS(boot, ExitBootServices, Boot, TPL_APPLICATION, images, ExitBootServices);
  SERVE(boot, SetWatchdogTimer, Boot, images);
  SERVE(boot, GetNextMonotonicCount, Boot, runtime);
  SERVE(boot, InstallConfigurationTable, Boot, tables);
  SERVE_AS(boot, CalculateCrc32, Boot, TPL_HIGH_LEVEL, tables, CalculateCrc32);
  SERVE_AS(boot, CopyMem, Boot, TPL_HIGH_LEVEL, tables, CopyMem);
  SERVE_AS(boot, SetMem, Boot, TPL_HIGH_LEVEL, tables, SetMem);
}

void FillRuntimeServices(EFI_RUNTIME_SERVICES& table) {
  SERVE(table, GetTime, Runtime, runtime);
  SERVE(table, SetTime, Runtime, runtime);
  SERVE(table, GetWakeupTime, Runtime, runtime);
  SERVE(table, SetWakeupTime, Runtime, runtime);
  SERVE(table, ConvertPointer, Runtime, runtime);
  SERVE_AS(table, ResetSystem, Runtime, TPL_HIGH_LEVEL, runtime, ResetSystem);
  SERVE(table, UpdateCapsule, Runtime, runtime);
  SERVE(table, QueryCapsuleCapabilities, Runtime, runtime);
  SERVE(table, GetVariable, Runtime, variables);
  SERVE(table, GetNextVariableName, Runtime, variables);
  SERVE(table, SetVariable, Runtime, variables);
  SERVE(table, QueryVariableInfo, Runtime, variables);
}

void FillSmmServices(EFI_SMM_SYSTEM_TABLE2& table) {
  SERVE(table, SmmInstallConfigurationTable, Smm, tables);
  SERVE(table, SmmAllocatePool, Smm, memory);
  SERVE(table, SmmFreePool, Smm, memory);
  SERVE(table, SmmAllocatePages, Smm, memory);
  SERVE(table, SmmFreePages, Smm, memory);
  SERVE_AS(table, SmmInstallProtocolInterface, Smm, 0, smmProtocols, InstallProtocolInterface);
  SERVE_AS(table, SmmUninstallProtocolInterface, Smm, 0, smmProtocols, UninstallProtocolInterface);
  SERVE_AS(table, SmmHandleProtocol, Smm, 0, smmProtocols, HandleProtocol);
  SERVE_AS(table, SmmLocateHandle, Smm, 0, smmProtocols, LocateHandle);
  SERVE_AS(table, SmmLocateProtocol, Smm, 0, smmProtocols, LocateProtocol);
  SERVE(table, SmmRegisterProtocolNotify, Smm, smmProtocols);
  SERVE(table, SmmStartupThisAp, Smm, smm);
  SERVE(table, SmiManage, Smm, smm);
  SERVE(table, SmiHandlerRegister, Smm, smm);
  SERVE(table, SmiHandlerUnRegister, Smm, smm);
}

template <typename Table>
void Seal(Table& table, uint64_t signature) {
  table.Hdr = {signature, EFI_2_80_SYSTEM_TABLE_REVISION, sizeof(Table), 0, 0};
  FakeTables::UpdateCrc(table.Hdr);
}

// The members of the service tables find the bed that is current, so the tables are the same in
// every bed: they are filled and sealed once, and each bed starts from a copy of its own.
struct ServiceTables {
  EFI_BOOT_SERVICES boot{};
  EFI_RUNTIME_SERVICES runtime{};
  EFI_DXE_SERVICES dxe{};
  EFI_SMM_SYSTEM_TABLE2 smm{};
};

const ServiceTables& FilledServiceTables() {
  static const ServiceTables tables = [] {
    ServiceTables filled;
    FillMemoryAndEventServices(filled.boot);
    FillProtocolServices(filled.boot);
    FillOtherBootServices(filled.boot);
    FillRuntimeServices(filled.runtime);
    FillSmmServices(filled.smm);
    SERVE(filled.dxe, AddMemorySpace, Boot, tables);
    SERVE(filled.dxe, GetMemorySpaceDescriptor, Boot, tables);
    SERVE(filled.dxe, SetMemorySpaceAttributes, Boot, tables);
    Seal(filled.boot, EFI_BOOT_SERVICES_SIGNATURE);
    Seal(filled.runtime, EFI_RUNTIME_SERVICES_SIGNATURE);
    Seal(filled.dxe, DXE_SERVICES_SIGNATURE);
    Seal(filled.smm, SMM_SMST_SIGNATURE);
    return filled;
  }();
  return tables;
}

uint32_t Crc32Over(uint32_t crc, std::span<const uint8_t> bytes) {
  for (const uint8_t byte : bytes)
    crc = crc >> 8 ^ CrcOfByte[(crc ^ byte) & 0xFF];
  return crc;
}

// Of the table's header and body, with the CRC field as zeros. A table's CRC is updated whenever
// it changes, so this reads the table in place rather than copy it.
uint32_t CrcOf(const EFI_TABLE_HEADER& table) {
  constexpr size_t Field = offsetof(EFI_TABLE_HEADER, CRC32);
  constexpr uint8_t Zeros[sizeof table.CRC32] = {};
  const std::span whole{reinterpret_cast<const uint8_t*>(&table), table.HeaderSize};
  const size_t before = std::min(whole.size(), Field);
  const size_t field = std::min(whole.size() - before, sizeof Zeros);
  uint32_t crc = Crc32Over(UINT32_MAX, whole.first(before));
  crc = Crc32Over(crc, std::span{Zeros}.first(field));
  return ~Crc32Over(crc, whole.subspan(before + field));
}

// A null `table` removes the entry.
EFI_STATUS List(std::vector<EFI_CONFIGURATION_TABLE>& list, const EFI_GUID* guid, void* table) {
  if (!guid)
    return EFI_INVALID_PARAMETER;
  const EFI_GUID name = *guid;
  const size_t removed =
      std::erase_if(list, [&](const auto& entry) { return entry.VendorGuid == name; });
  if (table)
    list.push_back({name, table});
  return table || removed != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) { return ~Crc32Over(UINT32_MAX, bytes); }

bool FakeTables::HasValidCrc(const EFI_TABLE_HEADER& table) { return table.CRC32 == CrcOf(table); }

void FakeTables::UpdateCrc(EFI_TABLE_HEADER& table) { table.CRC32 = CrcOf(table); }

void FakeTables::Publish() {
  const ServiceTables& filled = FilledServiceTables();
  boot = filled.boot;
  runtime = filled.runtime;
  dxe = filled.dxe;
  smm = filled.smm;
  system.FirmwareVendor = u"Qyx test bed";
  system.BootServices = &boot;
  system.RuntimeServices = &runtime;
  // It points to this bed's tables, so it is sealed anew.
  Seal(system, EFI_SYSTEM_TABLE_SIGNATURE);
  (void)InstallConfigurationTable(&DXE_SERVICES_TABLE_GUID, &dxe);
  PublishHobs();
}

void FakeTables::SetBootMode(EFI_BOOT_MODE mode) {
  bootMode_ = mode;
  PublishHobs();
}

void FakeTables::AddHob(uint16_t type, const Blob& body) {
  const Blob padding(-body.size() % 8);
  const auto length =
      static_cast<uint16_t>(sizeof(EFI_HOB_GENERIC_HEADER) + body.size() + padding.size());
  addedHobs_ = Join(addedHobs_, EFI_HOB_GENERIC_HEADER{type, length, 0}, body, padding);
  PublishHobs();
}

void FakeTables::PublishHobs() {
  const EFI_HOB_HANDOFF_INFO_TABLE first{
      {EFI_HOB_TYPE_HANDOFF, sizeof(first), 0}, HandOffVersion, bootMode_};
  const EFI_HOB_GENERIC_HEADER last{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(last), 0};
  hobList_ = Join(first, addedHobs_, last);
  (void)InstallConfigurationTable(&HOB_LIST_GUID, hobList_.data());
}

EFI_STATUS FakeTables::InstallConfigurationTable(const EFI_GUID* guid, void* table) {
  TRY(List(configuration_, guid, table));
  system.ConfigurationTable = configuration_.data();
  system.NumberOfTableEntries = configuration_.size();
  UpdateCrc(system.Hdr);
  Bed().events.SignalGroup(*guid);
  return EFI_SUCCESS;
}

EFI_STATUS FakeTables::SmmInstallConfigurationTable(const EFI_SMM_SYSTEM_TABLE2*,
                                                    const EFI_GUID* guid, void* table, size_t) {
  TRY(List(smmConfiguration_, guid, table));
  smm.SmmConfigurationTable = smmConfiguration_.data();
  smm.NumberOfTableEntries = smmConfiguration_.size();
  UpdateCrc(smm.Hdr);
  return EFI_SUCCESS;
}

EFI_STATUS FakeTables::CalculateCrc32(const void* data, size_t size, uint32_t* crc) {
  if (!data || size == 0 || !crc)
    return EFI_INVALID_PARAMETER;
  *crc = Crc32({static_cast<const uint8_t*>(data), size});
  return EFI_SUCCESS;
}

void FakeTables::CopyMem(void* destination, const void* source, size_t size) {
  if (size != 0)
    std::memmove(destination, source, size);
}

void FakeTables::SetMem(void* buffer, size_t size, uint8_t value) {
  std::fill_n(static_cast<uint8_t*>(buffer), size, value);
}

EFI_STATUS FakeTables::AddMemorySpace(EFI_GCD_MEMORY_TYPE type, EFI_PHYSICAL_ADDRESS base,
                                      uint64_t length, uint64_t capabilities) {
  const bool added = memorySpace.insert({base, {base, length, capabilities, 0, type}}).second;
  return added ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

EFI_STATUS FakeTables::GetMemorySpaceDescriptor(EFI_PHYSICAL_ADDRESS address,
                                                EFI_GCD_MEMORY_SPACE_DESCRIPTOR* descriptor) {
  // Whatever nobody has described is a page of uncached registers.
  *descriptor = {address / EFI_PAGE_SIZE * EFI_PAGE_SIZE, EFI_PAGE_SIZE,
                 EFI_MEMORY_UC | EFI_MEMORY_RUNTIME, EFI_MEMORY_UC, EfiGcdMemoryTypeMemoryMappedIo};
  for (const auto& [base, described] : memorySpace) {
    if (address - base < described.Length)
      *descriptor = described;
  }
  return EFI_SUCCESS;
}

EFI_STATUS FakeTables::SetMemorySpaceAttributes(EFI_PHYSICAL_ADDRESS base, uint64_t length,
                                                uint64_t attributes) {
  if (length == 0 || (base | length) % EFI_PAGE_SIZE != 0)
    return EFI_INVALID_PARAMETER;
  EFI_GCD_MEMORY_SPACE_DESCRIPTOR around;
  TRY(GetMemorySpaceDescriptor(base, &around));
  memorySpace[base] = {base, length, around.Capabilities, attributes, around.GcdMemoryType};
  return EFI_SUCCESS;
}

}  // namespace qyx::test
