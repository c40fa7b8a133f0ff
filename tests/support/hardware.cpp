#include "tests/support/hardware.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/hardware/cpu.h"
#include "tests/support/page_map.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

using board::BusAccess;
using board::BusDirection;
using board::BusSpace;

constexpr Duration PortAccessTime{1000};
constexpr Duration OtherAccessTime{100};
constexpr uint64_t TscTicksPerNanosecond = 2;

// Indices from `first` up to `end`, gathered one at a time in rising order.
struct Run {
  size_t first;
  size_t end;

  size_t size() const { return end - first; }
};

void Add(std::vector<Run>& runs, size_t index) {
  if (!runs.empty() && runs.back().end == index)
    ++runs.back().end;
  else
    runs.push_back({index, index + 1});
}

// Making the models writes every byte that they initialise, among them a retimer's two memories
// of 512 KB of zeros: a megabyte of stores for every bed, which was most of what many a fuzz input
// cost. So they are made once, and a new bed's models come from that copy a page at a time:
// - a page to which making them wrote more than zeros is copied;
// - a page to which it wrote only zeros is cleared, and only if a bed has touched it since the
//   operating system gave it: one that no bed touched still holds the system's zeros. Zeroed
//   pages that lie close together share one read of the page map, and a group of no more than
//   FewPages pages is cleared without it, as a read costs more than the clearing;
// - a page that making them did not touch at all (the flash cells, which mean nothing until they
//   are programmed) keeps what the last bed left there, as making the models over it would.
class DeviceStorage {
 public:
  DeviceStorage()
      : pageSize_(static_cast<size_t>(sysconf(_SC_PAGESIZE))),
        pages_((sizeof(board::Devices) + pageSize_ - 1) / pageSize_),
        made_(MapPages()),
        live_(MapPages()) {
    new (made_) board::Devices;
    const std::vector<bool> touched = HeldPages(made_, pages_);
    known_ = !touched.empty();
    if (!known_)
      return;
    std::vector<Run> zeroed;
    for (size_t page = 0; page < pages_; ++page) {
      if (!touched[page])
        continue;
      const std::span bytes{made_ + page * pageSize_, ByteEnd(page + 1) - page * pageSize_};
      const bool zeros = std::ranges::all_of(bytes, [](std::byte b) { return b == std::byte{}; });
      Add(zeros ? zeroed : copied_, page);
    }
    for (const Run& run : zeroed) {
      if (zeroed_.empty() || run.first - zeroed_.back().span.end > FewPages)
        zeroed_.push_back({run, {}});
      zeroed_.back().span.end = run.end;
      zeroed_.back().runs.push_back(run);
    }
  }

  board::Devices& Fresh() {
    // Without the page map, where each page is can't be known, so the models are made anew.
    if (!known_)
      return *new (live_) board::Devices;
    for (const Run& run : copied_) {
      std::memcpy(live_ + run.first * pageSize_, made_ + run.first * pageSize_,
                  ByteEnd(run.end) - run.first * pageSize_);
    }
    for (const Zeroed& group : zeroed_) {
      const Run span = group.span;
      const std::vector<bool> touched = span.size() > FewPages
                                            ? HeldPages(live_ + span.first * pageSize_, span.size())
                                            : std::vector<bool>(span.size(), true);
      VERIFY(touched.size() == span.size());
      for (const Run& run : group.runs) {
        for (size_t page = run.first; page < run.end; ++page) {
          if (touched[page - span.first])
            std::memset(live_ + page * pageSize_, 0, ByteEnd(page + 1) - page * pageSize_);
        }
      }
    }
    return *std::launder(reinterpret_cast<board::Devices*>(live_));
  }

 private:
  std::byte* MapPages() const {
    void* pages = mmap(nullptr, pages_ * pageSize_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    VERIFY(pages != MAP_FAILED);
    // A huge page would make a bed that touches one byte of it clear two megabytes.
    (void)madvise(pages, pages_ * pageSize_, MADV_NOHUGEPAGE);
    return static_cast<std::byte*>(pages);
  }

  // The last page is used only as far as the models reach.
  size_t ByteEnd(size_t pageEnd) const {
    return std::min(pageEnd * pageSize_, sizeof(board::Devices));
  }

  // Runs of pages that making the models only zeroes, in groups of runs that lie close together:
  // one read of the page map serves a whole group, and a group of a few pages is cleared without
  // it, since each read is a call into the system that costs more than clearing a few pages.
  static constexpr size_t FewPages = 16;
  struct Zeroed {
    Run span;  // From the first page of the group to past its last.
    std::vector<Run> runs;
  };

  const size_t pageSize_;
  const size_t pages_;
  std::byte* const made_;
  std::byte* const live_;
  bool known_ = false;  // Where each page is, from the system's page map.
  std::vector<Run> copied_;
  std::vector<Zeroed> zeroed_;
};

board::Devices& FreshDevices() {
  static DeviceStorage storage;
  return storage.Fresh();
}

// A bed's start makes thousands of accesses, and the trace of each bed grew by doubling from
// nothing: its storage passes from each bed to the next instead.
std::vector<BusAccess>& SpareTrace() {
  static auto& trace = *new std::vector<BusAccess>;
  return trace;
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

bool NextDevicesAreNew() {
  // What making the models sets: the bytes that come out the same over zeros and over ones.
  struct Made {
    std::vector<Run> runs;
    std::unique_ptr<std::byte[]> bytes;
  };
  static const Made made = [] {
    constexpr size_t Size = sizeof(board::Devices);
    Made made{{}, std::make_unique<std::byte[]>(Size)};
    const auto ones = std::make_unique_for_overwrite<std::byte[]>(Size);
    std::memset(ones.get(), 0xFF, Size);
    new (made.bytes.get()) board::Devices;
    new (ones.get()) board::Devices;
    for (size_t at = 0; at < Size; ++at) {
      if (made.bytes[at] == ones[at])
        Add(made.runs, at);
    }
    return made;
  }();
  const auto* next = reinterpret_cast<const std::byte*>(&FreshDevices());
  return std::ranges::all_of(made.runs, [&](const auto& run) {
    return std::memcmp(next + run.first, &made.bytes[run.first], run.end - run.first) == 0;
  });
}

FakeHardware::FakeHardware() : devices(FreshDevices()), trace(std::move(SpareTrace())) {
  trace.clear();
  constexpr uint32_t TigerLake = 0x806C1;
  constexpr uint32_t HasRdrand = 1 << 30;
  cpuid[{1, 0}] = {.eax = TigerLake, .ecx = HasRdrand};
  random = [state = uint64_t{1}](uint64_t& value) mutable {
    value = state = state * 6364136223846793005 + 1442695040888963407;
    return true;
  };
}

FakeHardware::~FakeHardware() { SpareTrace() = std::move(trace); }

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
