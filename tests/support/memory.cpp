#include "tests/support/memory.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "tests/support/page_map.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

// The arena holds spare memory, then SMRAM, then RAM, so that a buffer can straddle either end of
// SMRAM.
constexpr uintptr_t PreferredArena = 0x50000000;
constexpr size_t SmramOffset = 1 << 20;
constexpr size_t SmramSize = 8 << 20;
constexpr size_t RamOffset = SmramOffset + SmramSize + (1 << 20);
constexpr size_t ArenaSize = 256 << 20;
// The start of SMRAM is never handed out: tests aim hostile pointers at it.
constexpr size_t SmramReserve = 1 << 20;

constexpr size_t GuardSize = EFI_PAGE_SIZE;
constexpr size_t PoolOffset = 8;
constexpr uint32_t FirstOemMemoryType = 0x70000000;
// Larger than the record, to catch callers that step by its size.
constexpr size_t DescriptorSize = sizeof(EFI_MEMORY_DESCRIPTOR) + 8;

uintptr_t Arena() {
  static const uintptr_t arena = [] {
    void* memory = mmap(PointerTo(PreferredArena), ArenaSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    if (memory == MAP_FAILED)
      Hang("no memory below 2 GB can be mapped");
    return AddressOf(memory);
  }();
  return arena;
}

size_t WholePages(size_t size) { return EFI_PAGES_TO_SIZE(EFI_SIZE_TO_PAGES(size)); }

// Of the arena's pages, where they are the system's too; empty where the page map can't tell.
std::vector<bool> HeldArenaPages(uintptr_t address, size_t pages) {
  static const bool systemPages = sysconf(_SC_PAGESIZE) == EFI_PAGE_SIZE;
  return systemPages ? HeldPages(PointerTo(address), pages) : std::vector<bool>{};
}

// Clears a range. Of one that may have been written only in part, it clears the pages that may
// hold more than zeros: those that are in memory or swapped out. One that the system holds neither
// way reads as zeros already, and clearing it would only fault it in. Without the page map, or for
// a range of a few pages, all is cleared.
void ClearPages(uintptr_t address, size_t size, bool inPart) {
  constexpr size_t FewPages = 16 * EFI_PAGE_SIZE;
  const size_t pages = EFI_SIZE_TO_PAGES(size);
  const std::vector<bool> held =
      inPart && size > FewPages ? HeldArenaPages(address, pages) : std::vector<bool>{};
  if (held.empty()) {
    std::memset(PointerTo(address), 0, size);
    return;
  }
  for (size_t page = 0; page < pages; ++page) {
    if (held[page]) {
      const size_t offset = EFI_PAGES_TO_SIZE(page);
      std::memset(PointerTo(address + offset), 0, std::min<size_t>(EFI_PAGE_SIZE, size - offset));
    }
  }
}

// Past the sanitizer, which would report the pages that a harness keeps poisoned.
[[clang::no_sanitize("address")]] bool IsClear(const uint8_t* page) {
  for (size_t i = 0; i < EFI_PAGE_SIZE; ++i) {
    if (page[i] != 0)
      return false;
  }
  return true;
}

// The sanitizer maps each block this large anew and unmaps it when it is freed, so every page of
// it faults in again, and frame buffers make a fresh bed pay that each time. Freed blocks of these
// sizes wait here instead, poisoned, so that any use of one is still reported until an allocation
// of the same size takes it back.
class LargeBlocks {
 public:
  static constexpr size_t Smallest = 64 << 10;

  void* Take(size_t size) {
    const auto found = free_.find(size);
    if (found == free_.end())
      return std::malloc(size);
    void* block = found->second;
    free_.erase(found);
    held_ -= size;
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    return block;
  }

  // `size` is at least Smallest.
  void Give(void* block, size_t size) {
    if (held_ + size > Limit)
      return std::free(block);
    ASAN_POISON_MEMORY_REGION(block, size);
    free_.emplace(size, block);
    held_ += size;
  }

 private:
  static constexpr size_t Limit = 256 << 20;

  std::multimap<size_t, void*> free_;
  size_t held_ = 0;
};

// Never destroyed, so that the leak check at exit sees the blocks as still held.
LargeBlocks& FreedLargeBlocks() {
  static LargeBlocks& blocks = *new LargeBlocks;
  return blocks;
}

// A block of each pool allocation, so that the sanitizer watches each one on its own. Only the
// large ones go through the cache.
void* TakeBlock(size_t size) {
  return size >= LargeBlocks::Smallest ? FreedLargeBlocks().Take(size) : std::malloc(size);
}

void GiveBlock(void* block, size_t size) {
  if (size >= LargeBlocks::Smallest)
    FreedLargeBlocks().Give(block, size);
  else
    std::free(block);
}

bool IsAllocatable(EFI_MEMORY_TYPE type) {
  return type >= FirstOemMemoryType ||
         (type < EfiPersistentMemory && type != EfiConventionalMemory);
}

bool IsSmmType(EFI_MEMORY_TYPE type) {
  return type == EfiRuntimeServicesCode || type == EfiRuntimeServicesData;
}

}  // namespace

FakeMemory::Totals FakeMemory::allBeds_;

// A driver takes thousands of pool blocks for one fuzz input. A node of the host's for each block's
// record doubled the sanitizer's work for each, and walking a hash map's nodes was more than the
// rest of the bookkeeping.
std::vector<FakeMemory::PoolTable::Slot>& FakeMemory::PoolTable::Spare() {
  static auto& spare = *new std::vector<Slot>;
  return spare;
}

// It starts small, as a walk through all blocks goes through every slot, and keeps the size that
// the beds before needed.
FakeMemory::PoolTable::PoolTable() : slots_(std::move(Spare())) {
  if (slots_.empty())
    slots_.resize(64);
}

FakeMemory::PoolTable::~PoolTable() {
  Drain([](uintptr_t, const Allocation&) {});
  Spare() = std::move(slots_);
}

size_t FakeMemory::PoolTable::Home(uintptr_t address) const {
  // Fibonacci hashing: the top bits of the product depend on every bit of the address.
  return static_cast<size_t>((address * 0x9E3779B97F4A7C15) >>
                             (64 - std::countr_zero(slots_.size())));
}

// The slots are reached through their first one: an index checked at every step, as the host
// builds check them, doubled what a lookup cost.
FakeMemory::PoolTable::Slot* FakeMemory::PoolTable::Find(uintptr_t address) {
  // A free slot's address is 0, so null would find one: FreePool(NULL) is misuse, not a block.
  if (address == 0)
    return nullptr;
  Slot* const slots = slots_.data();
  const size_t mask = slots_.size() - 1;
  for (size_t index = Home(address);; index = (index + 1) & mask) {
    if (slots[index].address == address)
      return &slots[index];
    if (slots[index].address == 0)
      return nullptr;
  }
}

void FakeMemory::PoolTable::Insert(uintptr_t address, const Allocation& allocation) {
  if (2 * (count_ + 1) > slots_.size())
    Grow();
  Slot* const slots = slots_.data();
  const size_t mask = slots_.size() - 1;
  size_t index = Home(address);
  while (slots[index].address != 0)
    index = (index + 1) & mask;
  slots[index] = {address, allocation};
  ++count_;
}

// Linear probing leaves no gap in a run of slots: each later one that would no longer be found
// past the freed slot moves back into it.
void FakeMemory::PoolTable::Erase(Slot* slot) {
  Slot* const slots = slots_.data();
  const size_t mask = slots_.size() - 1;
  size_t hole = static_cast<size_t>(slot - slots);
  for (size_t next = (hole + 1) & mask; slots[next].address != 0; next = (next + 1) & mask) {
    if (((next - Home(slots[next].address)) & mask) >= ((next - hole) & mask)) {
      slots[hole] = slots[next];
      hole = next;
    }
  }
  slots[hole].address = 0;
  --count_;
}

void FakeMemory::PoolTable::Grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.address != 0)
      Insert(slot.address, slot.allocation);
  }
}

FakeMemory::~FakeMemory() {
  pool_.Drain([](uintptr_t address, const Allocation& allocation) {
    GiveBlock(PointerTo(address - PoolOffset), PoolOffset + allocation.size);
  });
  for (const auto& [address, range] : touched_)
    ASAN_UNPOISON_MEMORY_REGION(PointerTo(address - GuardSize), range.size + 2 * GuardSize);
  // The next bed finds the arena zeroed. What was handed out is cleared in place, because the next
  // bed most likely takes the same pages, and faulting them in afresh costs more than clearing
  // them; the kernel drops everything else, with whatever a stray write left there.
  uintptr_t from = Arena();
  for (const auto& [address, range] : touched_) {
    if (address > from)
      madvise(PointerTo(from), address - from, MADV_DONTNEED);
    const uintptr_t end = std::max(from, address + range.size);
    if (end > std::max(from, address))
      ClearPages(std::max(from, address), end - std::max(from, address), !range.filled);
    from = end;
  }
  madvise(PointerTo(from), Arena() + ArenaSize - from, MADV_DONTNEED);
}

bool FakeMemory::AllClear() {
  const std::vector<bool> held = HeldArenaPages(Arena(), EFI_SIZE_TO_PAGES(ArenaSize));
  for (size_t page = 0; page < held.size(); ++page) {
    if (held[page] &&
        !IsClear(static_cast<const uint8_t*>(PointerTo(Arena())) + page * EFI_PAGE_SIZE))
      return false;
  }
  return true;
}

bool FakeMemory::NoBlockRecorded() {
  return std::ranges::all_of(PoolTable::Spare(),
                             [](const auto& slot) { return slot.address == 0; });
}

std::span<uint8_t> FakeMemory::Smram() {
  return {static_cast<uint8_t*>(PointerTo(Arena() + SmramOffset)), SmramSize};
}

std::span<uint8_t> FakeMemory::AllocateLow(size_t size, size_t alignment) {
  const uintptr_t address =
      FindGap(Arena() + RamOffset, Arena() + ArenaSize, WholePages(size), alignment);
  if (address == 0)
    Hang("the test has used up the memory below 2 GB");
  // A bed starts on cleared memory, so only what it handed out before may hold more than zeros.
  const bool dirty = Touched(address, size);
  Claim(address, {size, EfiReservedMemoryType, Owner::Test, 0}, dirty);
  if (dirty)
    std::memset(PointerTo(address), 0, size);
  return {static_cast<uint8_t*>(PointerTo(address)), size};
}

void FakeMemory::FailAllocation(size_t nth, size_t count) {
  firstFailure_ = allocationCount_ + nth;
  failureCount_ = count;
  injectedFailures_ = 0;
}

bool FakeMemory::CountAllocation() {
  ++allocationCount_;
  if (allocationCount_ < firstFailure_ || injectedFailures_ == failureCount_)
    return true;
  ++injectedFailures_;
  return false;
}

void FakeMemory::ForEach(auto visit) const {
  pool_.ForEach(visit);
  for (const auto& [address, allocation] : pages_)
    visit(address, allocation);
}

size_t FakeMemory::LiveAllocations(size_t since) const {
  size_t count = 0;
  ForEach([&](uintptr_t, const Allocation& allocation) { count += allocation.number > since; });
  return count;
}

size_t FakeMemory::LiveBytes(size_t since) const {
  size_t bytes = 0;
  ForEach([&](uintptr_t, const Allocation& allocation) {
    if (allocation.number > since)
      bytes += allocation.size;
  });
  return bytes;
}

const FakeMemory::Allocation* FakeMemory::Containing(const void* address) const {
  const Allocation* found = nullptr;
  ForEach([&](uintptr_t start, const Allocation& allocation) {
    if (AddressOf(address) - start < allocation.size)
      found = &allocation;
  });
  return found;
}

EFI_MEMORY_TYPE FakeMemory::TypeOf(const void* address) const {
  const Allocation* allocation = Containing(address);
  return allocation ? allocation->type : EfiMaxMemoryType;
}

bool FakeMemory::IsSmram(const void* address) const {
  const Allocation* allocation = Containing(address);
  return (allocation && allocation->owner == Owner::Smm) ||
         AddressOf(address) - AddressOf(Smram()) < SmramSize;
}

void* FakeMemory::CopyToPool(const void* data, size_t size) {
  void* copy = nullptr;
  if (Failed(AllocatePool(EfiBootServicesData, size, &copy)))
    return nullptr;
  std::copy_n(static_cast<const uint8_t*>(data), size, static_cast<uint8_t*>(copy));
  return copy;
}

void FakeMemory::HideBootServicesMemory(bool hidden) {
  ForEach([&](uintptr_t address, const Allocation& allocation) {
    if (allocation.type < EfiLoaderCode || allocation.type > EfiBootServicesData)
      return;
    if (hidden)
      ASAN_POISON_MEMORY_REGION(PointerTo(address), allocation.size);
    else
      ASAN_UNPOISON_MEMORY_REGION(PointerTo(address), allocation.size);
  });
}

EFI_STATUS FakeMemory::TakePool(Owner owner, EFI_MEMORY_TYPE type, size_t size, void** buffer) {
  if (!buffer || !(owner == Owner::Smm ? IsSmmType(type) : IsAllocatable(type)))
    return EFI_INVALID_PARAMETER;
  allBeds_.allocations++;
  allBeds_.bytes += size;
  if (!CountAllocation() || size > (owner == Owner::Smm ? largestSmmPool : largestPool))
    return EFI_OUT_OF_RESOURCES;
  auto* block = static_cast<uint8_t*>(TakeBlock(PoolOffset + size));
  if (!block)
    return EFI_OUT_OF_RESOURCES;
  std::memset(block, Garbage, PoolOffset + size);
  ASAN_POISON_MEMORY_REGION(block, PoolOffset);
  *buffer = block + PoolOffset;
  pool_.Insert(AddressOf(*buffer), {size, type, owner, allocationCount_});
  return EFI_SUCCESS;
}

EFI_STATUS FakeMemory::ReturnPool(Owner owner, void* buffer) {
  PoolTable::Slot* found = pool_.Find(AddressOf(buffer));
  if (!found || found->allocation.owner != owner) {
    ReportViolation("%p is freed, but is not held from the %s pool", buffer,
                    owner == Owner::Smm ? "SMM" : "DXE");
    return EFI_INVALID_PARAMETER;
  }
  const size_t size = found->allocation.size;
  pool_.Erase(found);
  GiveBlock(static_cast<uint8_t*>(buffer) - PoolOffset, PoolOffset + size);
  return EFI_SUCCESS;
}

// The first multiple of `alignment` from `from` on with `size` free bytes and a guard page on each
// side, or 0.
uintptr_t FakeMemory::FindGap(uintptr_t from, uintptr_t end, size_t size, size_t alignment) const {
  from = AlignUp(from, alignment);
  for (const auto& [address, allocation] : pages_) {
    if (from + size + GuardSize <= address)
      break;
    from = AlignUp(std::max(from, address + WholePages(allocation.size) + GuardSize), alignment);
  }
  return from + size + GuardSize <= end ? from : 0;
}

bool FakeMemory::Touched(uintptr_t address, size_t size) const {
  return std::ranges::any_of(touched_, [&](const auto& range) {
    return range.first < address + size && address < range.first + range.second.size;
  });
}

void FakeMemory::Claim(uintptr_t address, const Allocation& allocation, bool filled) {
  const size_t size = WholePages(allocation.size);
  ASAN_POISON_MEMORY_REGION(PointerTo(address - GuardSize), size + 2 * GuardSize);
  ASAN_UNPOISON_MEMORY_REGION(PointerTo(address), allocation.size);
  pages_[address] = allocation;
  Touch& range = touched_[address];
  range.filled = (range.size == 0 || range.filled) && filled;
  range.size = std::max(range.size, size);
}

EFI_STATUS FakeMemory::TakePages(Owner owner, EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type,
                                 size_t pages, EFI_PHYSICAL_ADDRESS* address) {
  const bool smm = owner == Owner::Smm;
  if (!address || how >= MaxAllocateType || pages == 0 ||
      !(smm ? IsSmmType(type) : IsAllocatable(type)))
    return EFI_INVALID_PARAMETER;
  allBeds_.allocations++;
  allBeds_.bytes += EFI_PAGES_TO_SIZE(pages);
  if (!CountAllocation() || pages > EFI_SIZE_TO_PAGES(ArenaSize))
    return EFI_OUT_OF_RESOURCES;

  const size_t size = EFI_PAGES_TO_SIZE(pages);
  const uintptr_t first = Arena() + (smm ? SmramOffset + SmramReserve : RamOffset);
  const uintptr_t end = Arena() + (smm ? SmramOffset + SmramSize : ArenaSize);
  if (how == AllocateAddress &&
      (*address < first || *address >= end || *address % EFI_PAGE_SIZE != 0 ||
       FindGap(*address, end, size) != *address))
    return EFI_NOT_FOUND;
  const uintptr_t found = how == AllocateAddress ? *address : FindGap(first, end, size);
  if (found == 0 || (how == AllocateMaxAddress && found + size - 1 > *address))
    return EFI_OUT_OF_RESOURCES;

  Claim(found, {size, type, owner, allocationCount_}, true);
  std::memset(PointerTo(found), Garbage, size);
  *address = found;
  return EFI_SUCCESS;
}

EFI_STATUS FakeMemory::ReturnPages(Owner owner, EFI_PHYSICAL_ADDRESS address, size_t pages) {
  const auto found = pages_.find(address);
  if (found == pages_.end() || found->second.owner != owner ||
      found->second.size != EFI_PAGES_TO_SIZE(pages)) {
    ReportViolation("%zu pages at %#lx are freed, but were not allocated so", pages, address);
    return EFI_NOT_FOUND;
  }
  ASAN_POISON_MEMORY_REGION(PointerTo(address), found->second.size);
  pages_.erase(found);
  return EFI_SUCCESS;
}

EFI_STATUS FakeMemory::GetMemoryMap(size_t* size, EFI_MEMORY_DESCRIPTOR* map, size_t* key,
                                    size_t* descriptorSize, uint32_t* descriptorVersion) {
  if (!size)
    return EFI_INVALID_PARAMETER;
  std::vector<EFI_MEMORY_DESCRIPTOR> entries;
  uintptr_t next = Arena() + RamOffset;
  auto describeUpTo = [&](uintptr_t end, EFI_MEMORY_TYPE type) {
    if (end > next)
      entries.push_back({type, next, 0, (end - next) / EFI_PAGE_SIZE,
                         EFI_MEMORY_WB | (IsSmmType(type) ? EFI_MEMORY_RUNTIME : 0)});
    next = std::max(next, end);
  };
  for (const auto& [address, allocation] : pages_) {
    describeUpTo(address, EfiConventionalMemory);
    describeUpTo(address + WholePages(allocation.size), allocation.type);
  }
  describeUpTo(Arena() + ArenaSize, EfiConventionalMemory);

  if (descriptorSize)
    *descriptorSize = DescriptorSize;
  if (descriptorVersion)
    *descriptorVersion = EFI_MEMORY_DESCRIPTOR_VERSION;
  const size_t needed = entries.size() * DescriptorSize;
  if (std::exchange(*size, needed) < needed)
    return EFI_BUFFER_TOO_SMALL;
  if (!map)
    return EFI_INVALID_PARAMETER;
  for (size_t i = 0; i < entries.size(); ++i)
    std::memcpy(PointerTo(AddressOf(map) + i * DescriptorSize), &entries[i], sizeof(entries[i]));
  if (key)
    *key = allocationCount_;
  return EFI_SUCCESS;
}

EFI_STATUS FakeMemory::AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                                     EFI_PHYSICAL_ADDRESS* address) {
  return TakePages(Owner::Dxe, how, type, pages, address);
}

EFI_STATUS FakeMemory::FreePages(EFI_PHYSICAL_ADDRESS address, size_t pages) {
  return ReturnPages(Owner::Dxe, address, pages);
}

EFI_STATUS FakeMemory::SmmAllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                                        EFI_PHYSICAL_ADDRESS* address) {
  return TakePages(Owner::Smm, how, type, pages, address);
}

EFI_STATUS FakeMemory::SmmFreePages(EFI_PHYSICAL_ADDRESS address, size_t pages) {
  return ReturnPages(Owner::Smm, address, pages);
}

LeakCheck::LeakCheck() : since_(Bed().memory.AllocationCount()) {}

LeakCheck::~LeakCheck() {
  const size_t leaks = Bed().memory.LiveAllocations(since_);
  if (leaks != 0 && std::uncaught_exceptions() == 0)
    ReportViolation("%zu bytes leaked in %zu allocations", Bed().memory.LiveBytes(since_), leaks);
}

}  // namespace qyx::test
