// The device half of the backend in board images: the models first, then the emulator's hardware.
#include <algorithm>
#include <cstring>

#include "board/backend/shared_devices.h"
#include "include/power_registers.h"
#include "platform/hardware/backend.h"
#include "platform/hardware/instructions.h"
#include "platform/hardware/pci.h"

namespace qyx::backend {
namespace {

using board::BusAccess;
using board::BusDirection;
using board::BusSpace;

// Where the drivers look for what the host firmware has put elsewhere, and goes on using there.
constexpr AddressRange PowerManagementPorts{GetAcpiPmBase(), AcpiPmPortCount};
constexpr AddressRange ClockPorts{0x74, 2};
constexpr AddressRange PciExpressWindow{PciExpressBase, 256 * MiB};

uint64_t Translate(uint64_t address, AddressRange from, uint64_t to) {
  return from.Contains(address) ? address - from.base + to : address;
}

uint16_t EmulatorPort(uint16_t port) {
  if (ClockPorts.Contains(port))
    return static_cast<uint16_t>(Translate(port, ClockPorts, board::emulator::ClockPort));
  return static_cast<uint16_t>(
      Translate(port, PowerManagementPorts, board::emulator::PowerManagementBase));
}

// The emulator's control register has 16 bits, and drops a wider access.
size_t EmulatorWidth(uint16_t port, size_t width) {
  return port == Pm1Control.Address() ? std::min(width, sizeof(uint16_t)) : width;
}

// The emulator has another number for the sleep type that switches off.
uint32_t EmulatorValue(uint16_t port, uint32_t value) {
  if (port == Pm1Control.Address() && SleepType.Get(value) == SoftOffSleepType)
    return SleepType.With(value, board::emulator::SoftOffSleepType);
  return value;
}

uint64_t EmulatorAddress(uint64_t address) {
  return Translate(address, PciExpressWindow, board::emulator::PciExpressBase);
}

bool ModelReads(BusSpace space, uint64_t address, size_t width, uint64_t& value) {
  BusAccess access{space, BusDirection::Read, static_cast<uint8_t>(width), address};
  const bool claimed = board::SharedDevices().Access(access);
  value = access.value;
  return claimed;
}

bool ModelWrites(BusSpace space, uint64_t address, size_t width, uint64_t value) {
  BusAccess access{space, BusDirection::Write, static_cast<uint8_t>(width), address, value};
  return board::SharedDevices().Access(access);
}

}  // namespace

uint32_t ReadPort(uint16_t port, size_t width) {
  if (uint64_t value; ModelReads(BusSpace::Port, port, width, value))
    return static_cast<uint32_t>(value);
  return instructions::In(EmulatorPort(port), EmulatorWidth(port, width));
}

void WritePort(uint16_t port, size_t width, uint32_t value) {
  if (!ModelWrites(BusSpace::Port, port, width, value))
    instructions::Out(EmulatorPort(port), EmulatorWidth(port, width), EmulatorValue(port, value));
}

uint64_t ReadMmio(uint64_t address, size_t width) {
  if (uint64_t value; ModelReads(BusSpace::Memory, address, width, value))
    return value;
  return instructions::Load(EmulatorAddress(address), width);
}

void WriteMmio(uint64_t address, size_t width, uint64_t value) {
  if (!ModelWrites(BusSpace::Memory, address, width, value))
    instructions::Store(EmulatorAddress(address), width, value);
}

void CopyFromMmio(void* destination, uint64_t address, size_t size) {
  if (!board::SharedDevices().CopyFromMemory(address, {static_cast<uint8_t*>(destination), size}))
    memcpy(destination, PointerTo(EmulatorAddress(address)), size);
}

uint64_t ReadMsr(uint32_t index) {
  if (uint64_t value; ModelReads(BusSpace::Msr, index, sizeof value, value))
    return value;
  return instructions::Rdmsr(index);
}

void WriteMsr(uint32_t index, uint64_t value) {
  if (!ModelWrites(BusSpace::Msr, index, sizeof value, value))
    instructions::Wrmsr(index, value);
}

}  // namespace qyx::backend
