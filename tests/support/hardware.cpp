#include "tests/support/hardware.h"

#include "platform/hardware/cpu.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

using board::BusAccess;
using board::BusDirection;
using board::BusSpace;

constexpr Duration PortAccessTime{1000};
constexpr Duration OtherAccessTime{100};
constexpr uint64_t TscTicksPerNanosecond = 2;

// The models hold a whole flash part. Using the same storage again keeps a new bed cheap.
board::Devices& FreshDevices() {
  alignas(board::Devices) static std::byte storage[sizeof(board::Devices)];
  return *new (storage) board::Devices;
}

bool Transfer(BusAccess& access, void* cells) {
  if (!cells)
    return false;
  if (access.IsWrite())
    std::memcpy(cells, &access.value, access.width);
  else
    std::memcpy(&access.value, cells, access.width);
  return true;
}

void* AllocatedAt(uint64_t address) {
  void* memory = PointerTo(address);
  return Bed().memory.TypeOf(memory) != EfiMaxMemoryType ? memory : nullptr;
}

const char* NameOf(BusSpace space) {
  return space == BusSpace::Port ? "port" : space == BusSpace::Memory ? "memory" : "MSR";
}

FakeHardware& Hardware() { return Bed().hardware; }

uint64_t Read(BusSpace space, uint64_t address, size_t width) {
  return Hardware().Access({space, BusDirection::Read, static_cast<uint8_t>(width), address});
}

void Write(BusSpace space, uint64_t address, size_t width, uint64_t value) {
  Hardware().Access({space, BusDirection::Write, static_cast<uint8_t>(width), address, value});
}

}  // namespace

FakeHardware::FakeHardware() : devices(FreshDevices()) {
  constexpr uint32_t TigerLake = 0x806C1;
  constexpr uint32_t HasRdrand = 1 << 30;
  cpuid[{1, 0}] = {.eax = TigerLake, .ecx = HasRdrand};
  random = [state = uint64_t{1}](uint64_t& value) mutable {
    value = state = state * 6364136223846793005 + 1442695040888963407;
    return true;
  };
}

std::span<uint8_t> FakeHardware::Map(BusSpace space, uint64_t address, size_t size) {
  return ranges_.emplace_front(space, address, Blob(size)).bytes;
}

uint8_t* FakeHardware::Mapped(BusSpace space, uint64_t address, size_t size) {
  for (Range& range : ranges_) {
    if (range.space == space && FitsIn(address - range.address, size, range.bytes.size()))
      return range.bytes.data() + (address - range.address);
  }
  return nullptr;
}

std::vector<uint64_t> FakeHardware::WritesTo(BusSpace space, uint64_t address) const {
  std::vector<uint64_t> values;
  for (const BusAccess& access : trace) {
    if (access.IsWrite() && access.space == space && access.address == address)
      values.push_back(access.value);
  }
  return values;
}

bool FakeHardware::Route(BusAccess& access) {
  for (const Interceptor& interceptor : interceptors_) {
    if (interceptor(access))
      return true;
  }
  if (Transfer(access, Mapped(access.space, access.address, access.width)))
    return true;
  if (access.space == BusSpace::Msr && msrs.contains(access.address))
    return Transfer(access, &msrs[access.address]);
  if (const uint64_t offset = access.address - SoftwareSmiPort;
      access.space == BusSpace::Port && FitsIn(offset, access.width, sizeof(smiPorts_)))
    return Transfer(access, &smiPorts_[offset]);
  return devices.Access(access) ||
         (access.space == BusSpace::Memory && Transfer(access, AllocatedAt(access.address)));
}

uint64_t FakeHardware::Access(BusAccess access) {
  Bed().events.Spend(access.space == BusSpace::Port ? PortAccessTime : OtherAccessTime);
  if (!Route(access)) {
    ReportViolation("no device answers a %d-byte %s of %s %#lx", access.width,
                    access.IsWrite() ? "write" : "read", NameOf(access.space), access.address);
    if (!access.IsWrite())
      access.value = UINT64_MAX;
  }
  if (trace.size() < traceLimit)
    trace.push_back(access);
  return access.value;
}

void FakeHardware::CopyFromMemory(uint64_t address, std::span<uint8_t> destination) {
  const void* source = Mapped(BusSpace::Memory, address, destination.size());
  if (!source && devices.CopyFromMemory(address, destination))
    return;
  if (!source)
    source = AllocatedAt(address);
  if (source) {
    std::memcpy(destination.data(), source, destination.size());
    return;
  }
  ReportViolation("no device answers a read of %zu bytes at %#lx", destination.size(), address);
  std::ranges::fill(destination, UINT8_MAX);
}

void FakeHardware::RaiseSoftwareSmi(uint16_t port, SmiRegisters& registers, size_t cpu) {
  Write(BusSpace::Port, port, 1, registers.rax & UINT8_MAX);
  if (port == SoftwareSmiPort)
    Bed().smm.DispatchSoftwareSmi(registers, smiPorts_[1], cpu);
}

}  // namespace qyx::test

namespace qyx::backend {

using board::BusSpace;
using test::Hardware;

uint32_t ReadPort(uint16_t port, size_t width) {
  return static_cast<uint32_t>(test::Read(BusSpace::Port, port, width));
}

void WritePort(uint16_t port, size_t width, uint32_t value) {
  if (port != SoftwareSmiPort)
    return test::Write(BusSpace::Port, port, width, value);
  if (width > 1)
    test::Write(BusSpace::Port, port + 1, 1, value >> 8 & UINT8_MAX);
  SmiRegisters registers{.rax = value, .rdx = port};
  RaiseSoftwareSmi(port, registers);
}

uint64_t ReadMmio(uint64_t address, size_t width) {
  return test::Read(BusSpace::Memory, address, width);
}

void WriteMmio(uint64_t address, size_t width, uint64_t value) {
  test::Write(BusSpace::Memory, address, width, value);
}

void CopyFromMmio(void* destination, uint64_t address, size_t size) {
  Hardware().CopyFromMemory(address, {static_cast<uint8_t*>(destination), size});
}

uint64_t ReadMsr(uint32_t index) { return test::Read(BusSpace::Msr, index, sizeof(uint64_t)); }

void WriteMsr(uint32_t index, uint64_t value) {
  test::Write(BusSpace::Msr, index, sizeof(uint64_t), value);
}

CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) { return Hardware().cpuid[{leaf, subleaf}]; }

uint64_t ReadTsc() {
  test::Bed().events.Spend(test::OtherAccessTime);
  return test::Bed().events.Now().count() * test::TscTicksPerNanosecond;
}

bool ReadRandom(uint64_t& value) { return Hardware().random(value); }

uint64_t ReadFlags() {
  return Hardware().interruptsEnabled && !test::Bed().InSmi() ? InterruptFlag : 0;
}

void DisableInterrupts() {
  if (!test::Bed().InSmi())
    Hardware().interruptsEnabled = false;
}

void EnableInterrupts() {
  if (test::Bed().InSmi())
    test::ReportViolation("interrupts are enabled inside an SMI");
  Hardware().interruptsEnabled = true;
}

void FlushCacheLine(uint64_t) { ++Hardware().cacheFlushes; }

void WriteBackAndInvalidateCaches() { ++Hardware().cacheFlushes; }

void Halt() {
  ++Hardware().halts;
  test::Bed().runtime.StopIfAwaited();
}

void RaiseSoftwareSmi(uint16_t port, SmiRegisters& registers) {
  Hardware().RaiseSoftwareSmi(port, registers, Hardware().currentCpu);
}

}  // namespace qyx::backend
