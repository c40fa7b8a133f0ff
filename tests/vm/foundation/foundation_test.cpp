// The shared libraries, the board's services and AcpiModeSmm under the real DXE and SMM cores.
#include <algorithm>
#include <array>
#include <cstring>

#include "board/backend/shared_devices.h"
#include "board/defaults/flash_layout.h"
#include "include/acpi_mode.h"
#include "include/flash_access.h"
#include "include/pcd_tokens.h"
#include "include/runtime_pointer.h"
#include "include/secure_variable.h"
#include "include/setup_variable.h"
#include "library/chipset/chipset.h"
#include "library/firmware_info/firmware_info.h"
#include "library/variable/variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/cpu.h"
#include "tests/vm/foundation/probe.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using board::flash_layout::WriteWindow;

constexpr uint32_t BlockSize = 4 * KiB;

void RaiseSmi(uint8_t command) {
  SmiRegisters registers{.rax = command};
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
}

EFI_STATUS CheckWaypointsAreShared(ProbeRecord& record) {
  CheckEqual(record.beforeBootCount, 1);
  CheckEqual(record.beforeBootTpl, TPL_APPLICATION);

  MUST(WaypointLibConstructor());
  WaypointHook medium;
  WaypointHook highest;
  MUST(medium.Register(ProbeWaypoint, WaypointPriority::Medium,
                       [&](WaypointData&) { record.waypointPriorities.Add(8); }));
  MUST(highest.Register(ProbeWaypoint, WaypointPriority::Highest,
                        [&](WaypointData&) { record.waypointPriorities.Add(16); }));
  WaypointData data;
  MUST(WaypointTrigger(ProbeWaypoint, data));
  Check(std::ranges::equal(record.waypointPriorities.Entries(), std::array{16U, 9U, 8U, 6U}));
  return EFI_SUCCESS;
}

void CheckAcpiModeSmi(const ProbeRecord& record) {
  board::Devices& devices = board::SharedDevices();
  devices.portWrites.Clear();
  RaiseSmi(AcpiEnableSwSmi);

  constexpr std::array<board::PortWrite, 4> Expected{
      {{0x80, 0xA6}, {0x66, 0x59}, {0x62, 0xE8}, {0x80, 0xA7}}};
  // What PlatformPowerSmm does lies between the first of these and the rest.
  const auto writes = devices.portWrites.Entries();
  Check(!writes.empty() && writes.front() == Expected.front());
  Check(writes.size() > 3 && std::ranges::equal(writes.last(3), std::span{Expected}.last(3)));
  CheckEqual(devices.ec.main.violations, 0);
  constexpr std::array<ProbeRecord::Moment, 2> Notifications{{{0xA6, false}, {0xA7, true}}};
  Check(std::ranges::equal(record.notifications.Entries(), Notifications));

  RaiseSmi(AcpiDisableSwSmi);
  Check(!devices.ec.acpiMode);
}

EFI_STATUS CheckFirmwareInformation() {
  MUST(FirmwareInfoLibConstructor());
  CheckText(MUST(GetFirmwareInfoString(FirmwareInfoItem::Product)), u"Qyx Virtual Board");
  CheckText(MUST(GetFirmwareInfoString(FirmwareInfoItem::ReleaseDate)), u"04/01/2024");
  return EFI_SUCCESS;
}

EFI_STATUS CheckVariableThroughSmi() {
  constexpr VariableId Variable{u"ThroughSmi", ProbeRecord::Guid};
  MUST(VarLibConstructor());
  void* buffer = nullptr;
  size_t size = 0;
  MUST(MUST(LocateProtocol<SecureVariableBufferProtocol>())->GetBuffer(&buffer, &size));
  auto& header = *static_cast<SecureVariableCommBuffer*>(buffer);
  header = {};

  MUST(VarLibSetVariableViaSmi(Variable, NonVolatileBootAccess, BytesOf(0x12345678)));
  CheckEqual(MUST(ReadVariableAs<uint32_t>(Variable)), 0x12345678);
  // The library has another way to write, which would leave the buffer alone.
  CheckEqual(header.signature, SecureVariableCommBuffer::ExpectedSignature);

  MUST(VarLibSetVariableViaSmi(Variable, NonVolatileBootAccess, {}));
  Check(!VariableExists(Variable));
  CheckEqual(MUST(ReadVariable(SetupVariable)).size(), SetupVariable.size);
  return EFI_SUCCESS;
}

EFI_STATUS CheckFlash() {
  auto* flash = MUST(LocateProtocol<FlashAccessProtocol>());
  FlashDeviceContext part;
  MUST(flash->GetFlashInfo(flash, &part));
  CheckEqual(part.blockSize * FlashBlockUnit, BlockSize);
  CheckEqual(size_t{part.blockCount} * BlockSize, 16 * MiB);

  // The second value sets bits that the first has cleared, so it needs the erase.
  for (const uint32_t value : {0x0F0F0F0FU, 0xF0F0F0F0U}) {
    size_t size = BlockSize;
    MUST(flash->Erase(flash, WriteWindow.base, &size));
    size = sizeof value;
    MUST(flash->Write(flash, WriteWindow.base + 8, &size, &value));
    uint32_t read = 0;
    MUST(flash->Read(flash, WriteWindow.base, 8, &size, &read));
    CheckEqual(read, value);
  }
  return EFI_SUCCESS;
}

// Each SMI must run its handler exactly once, whichever processor raises it.
EFI_STATUS CheckFlashFromSmm(const ProbeRecord& record) {
  constexpr uint32_t Repeats = 20;
  for (uint32_t count = 0; count < Repeats; ++count)
    RaiseSmi(ProbeFlashSwSmi);
  CheckEqual(record.flashSmiCpu, 0);

  auto* processors = MUST(LocateProtocol<EFI_MP_SERVICES_PROTOCOL>());
  const auto raise = [](void*) EFIAPI { RaiseSmi(ProbeFlashSwSmi); };
  MUST(processors->StartupThisAP(processors, raise, 1, nullptr, 0, nullptr, nullptr));
  CheckEqual(record.flashSmiCpu, 1);

  CheckSucceeded(record.flashStatus);
  CheckEqual(ReadMmioRecord<uint32_t>(WriteWindow.base + BlockSize), Repeats + 1);
  return EFI_SUCCESS;
}

// The runtime's copies, which every image links. A move between overlapping places must read each
// byte before it overwrites it, whichever way they overlap, and memmove leaves the downward moves
// to memcpy; each length below reaches the unrolled step, the words or the bytes.
void CheckCopies() {
  // Called through pointers, so that the compiler cannot put its own inline copy in their place.
  void* (*volatile move)(void*, const void*, size_t) = memmove;
  void* (*volatile copy)(void*, const void*, size_t) = memcpy;
  std::array<uint8_t, 512> original;
  for (size_t i = 0; i < original.size(); ++i)
    original[i] = static_cast<uint8_t>(i * 7 + 1);
  constexpr size_t From = 150;
  for (const size_t size : {0, 1, 7, 8, 9, 63, 64, 65, 130, 200}) {
    for (const int shift : {-65, -9, -8, -1, 0, 1, 7, 8, 64, 65}) {
      const size_t to = From + shift;
      std::array<uint8_t, 512> expected = original;
      std::copy_n(&original[From], size, &expected[to]);
      std::array<uint8_t, 512> moved = original;
      Check(move(&moved[to], &moved[From], size) == &moved[to]);
      if (!Check(moved == expected))
        Log("memmove of %u bytes by %d", size, shift);
      if (shift > 0)
        continue;
      std::array<uint8_t, 512> copied = original;
      Check(copy(&copied[to], &copied[From], size) == &copied[to]);
      if (!Check(copied == expected))
        Log("memcpy of %u bytes by %d", size, shift);
    }
  }
}

EFI_STATUS CheckPlatform() {
  constexpr Pcd<uint8_t> Unknown{gEfiMdeModulePkgTokenSpaceGuid, 0x7777};
  CheckEqual(GetPcd(Unknown).Status(), EFI_NOT_FOUND);
  CheckEqual(MUST(GetPcd(DetectedFlashDevicePcd)), GenericSpiDeviceId);

  // A model, and two of the emulator's devices at their translated addresses.
  CheckEqual(GetPchSeries(), PchSeries::Lp);
  constexpr uint16_t Q35DiskController = 0x2922;
  CheckEqual(PciFunction{0, 31, 2}.Config16(pci::DeviceId).Read(), Q35DiskController);
  const uint32_t ticks = PmTimer.Read();
  Stall(100);
  Check(PmTimer.Read() != ticks);
  return EFI_SUCCESS;
}

EFI_STATUS CheckAtRuntime(const ProbeRecord& record) {
  void* const physical = &RuntimeServices();
  void* registered = physical;
  void* unregistered = physical;
  auto* pointers = MUST(LocateProtocol<RuntimePointerProtocol>());
  MUST(pointers->Register(&registered));
  MUST(pointers->Register(&unregistered));
  MUST(pointers->Unregister(&unregistered));

  MUST(LeaveFirmware());
  CheckEqual(AddressOf(registered), AddressOf(physical) + VirtualOffset);
  CheckEqual(AddressOf(unregistered), AddressOf(physical));

  RaiseSmi(AcpiEnableSwSmi);
  Check(board::SharedDevices().ec.acpiMode);
  const uint32_t count = record.flashSmiCount;
  RaiseSmi(ProbeFlashSwSmi);
  CheckEqual(ReadMmioRecord<uint32_t>(WriteWindow.base + BlockSize), count + 1);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS RunChecks() {
  ProbeRecord& record = *MUST(LocateProtocol<ProbeRecord>());
  CheckCopies();
  TRY(CheckPlatform());
  TRY(CheckWaypointsAreShared(record));
  CheckAcpiModeSmi(record);
  TRY(CheckFirmwareInformation());
  TRY(CheckVariableThroughSmi());
  TRY(CheckFlash());
  TRY(CheckFlashFromSmm(record));
  return CheckAtRuntime(record);
}

}  // namespace qyx::test
