// Pool and page memory, for DXE and for SMM.
#pragma once

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "platform/runtime/bits.h"
#include "platform/uefi/boot_services.h"

namespace qyx::test {

// Pool memory comes from malloc, so that the sanitizers watch it; like the real pool it is only
// 8-aligned and not cleared. Pages lie below 2 GB, so that 32-bit registers can point to them.
class FakeMemory {
 public:
  static constexpr uint8_t Garbage = 0xAF;

  FakeMemory() = default;
  ~FakeMemory();
  FakeMemory(const FakeMemory&) = delete;

  // Zeroed memory below 2 GB that the test owns and SMM may always touch: the buffer of an SMI.
  // It starts at a multiple of `alignment`, a power of two. The sanitizer reports an access even
  // one byte past its end.
  std::span<uint8_t> AllocateLow(size_t size, size_t alignment = EFI_PAGE_SIZE);
  // What the SMM access protocol reports. Only SMM pages come from it; the SMM pool is elsewhere.
  static std::span<uint8_t> Smram();

  // Fails the `nth` allocation from now on (1 is the next), and `count - 1` more after it.
  void FailAllocation(size_t nth, size_t count = 1);
  void FailAllAllocations() { FailAllocation(1, SIZE_MAX); }
  void StopFailing() { FailAllocation(1, 0); }
  // Since the last FailAllocation.
  size_t InjectedFailures() const { return injectedFailures_; }

  // How many were ever asked for.
  size_t AllocationCount() const { return allocationCount_; }
  // What every bed of the program was asked for, pool and pages, granted or not. By these a
  // harness shows that an input takes the same path whatever inputs ran before it.
  struct Totals {
    size_t allocations = 0;
    size_t bytes = 0;

    bool operator==(const Totals&) const = default;
  };
  static Totals AllBeds() { return allBeds_; }
  // Whether the memory below 2 GB holds only zeros, as the next bed must find it; true where that
  // can't be known. Only between beds.
  static bool AllClear();
  // Whether the table of pool blocks that the next bed takes over holds no block. Only between
  // beds.
  static bool NoBlockRecorded();
  // Those still held, leaving out the first `since` that were asked for.
  size_t LiveAllocations(size_t since = 0) const;
  size_t LiveBytes(size_t since = 0) const;
  // Of the allocation that contains `address`; EfiMaxMemoryType if there is none.
  EFI_MEMORY_TYPE TypeOf(const void* address) const;
  bool IsSmram(const void* address) const;

  // For fakes that return pool memory to their caller. Null if the allocation fails.
  void* CopyToPool(const void* data, size_t size);

  // Makes the sanitizer report any access to boot-services memory, as locked SMM would fault.
  void HideBootServicesMemory(bool hidden);

  // No single pool allocation may be larger.
  size_t largestPool = 256 << 20;
  size_t largestSmmPool = 32 << 20;

  // The services themselves. The pool's are inline, so that the frames that the sanitizer records
  // of a block's allocation and release are the caller's rather than the bed's.
  EFI_STATUS AllocatePool(EFI_MEMORY_TYPE type, size_t size, void** buffer) {
    return TakePool(Owner::Dxe, type, size, buffer);
  }
  EFI_STATUS FreePool(void* buffer) { return ReturnPool(Owner::Dxe, buffer); }
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                           EFI_PHYSICAL_ADDRESS* address);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, size_t pages);
  EFI_STATUS GetMemoryMap(size_t* size, EFI_MEMORY_DESCRIPTOR* map, size_t* key,
                          size_t* descriptorSize, uint32_t* descriptorVersion);
  EFI_STATUS SmmAllocatePool(EFI_MEMORY_TYPE type, size_t size, void** buffer) {
    return TakePool(Owner::Smm, type, size, buffer);
  }
  EFI_STATUS SmmFreePool(void* buffer) { return ReturnPool(Owner::Smm, buffer); }
  EFI_STATUS SmmAllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                              EFI_PHYSICAL_ADDRESS* address);
  EFI_STATUS SmmFreePages(EFI_PHYSICAL_ADDRESS address, size_t pages);

 private:
  enum class Owner { Dxe, Smm, Test };
  struct Allocation {
    size_t size;
    EFI_MEMORY_TYPE type;
    Owner owner;
    size_t number;  // 1 for the first; 0 for the test's own.
  };

  // Pool blocks by address, in open addressing: taking or giving back a block costs no allocation
  // of its own and no walk through nodes, and the storage passes from each bed to the next.
  class PoolTable {
   public:
    PoolTable();
    ~PoolTable();
    PoolTable(const PoolTable&) = delete;

    struct Slot {
      uintptr_t address = 0;  // 0 for a free slot.
      Allocation allocation;
    };

    // Null if `address` does not start a block.
    Slot* Find(uintptr_t address);
    void Insert(uintptr_t address, const Allocation& allocation);
    // `slot` is what Find gave, and nothing was inserted or erased since.
    void Erase(Slot* slot);
    void ForEach(auto visit) const {
      for (const Slot& slot : slots_) {
        if (slot.address != 0)
          visit(slot.address, slot.allocation);
      }
    }
    // Visits every block as it takes it out.
    void Drain(auto visit) {
      if (count_ == 0)
        return;
      for (Slot& slot : slots_) {
        if (slot.address != 0)
          visit(std::exchange(slot.address, 0), slot.allocation);
      }
      count_ = 0;
    }

   private:
    static std::vector<Slot>& Spare();
    friend bool FakeMemory::NoBlockRecorded();
    size_t Home(uintptr_t address) const;
    void Grow();

    std::vector<Slot> slots_;  // Their count is a power of two, at least twice those in use.
    size_t count_ = 0;
  };

  bool CountAllocation();
  EFI_STATUS TakePool(Owner owner, EFI_MEMORY_TYPE type, size_t size, void** buffer);
  EFI_STATUS ReturnPool(Owner owner, void* buffer);
  EFI_STATUS TakePages(Owner owner, EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                       EFI_PHYSICAL_ADDRESS* address);
  EFI_STATUS ReturnPages(Owner owner, EFI_PHYSICAL_ADDRESS address, size_t pages);
  uintptr_t FindGap(uintptr_t from, uintptr_t end, size_t size,
                    size_t alignment = EFI_PAGE_SIZE) const;
  bool Touched(uintptr_t address, size_t size) const;
  // `filled` if the caller writes every page of it now.
  void Claim(uintptr_t address, const Allocation& allocation, bool filled);
  const Allocation* Containing(const void* address) const;
  void ForEach(auto visit) const;

  static Totals allBeds_;

  PoolTable pool_;
  std::map<uintptr_t, Allocation> pages_;
  // Page ranges that this object handed out: their poison must go with it, and they may hold
  // more than zeros.
  struct Touch {
    size_t size = 0;
    bool filled = false;  // Every page was written as it was handed out.
  };
  std::map<uintptr_t, Touch> touched_;
  size_t allocationCount_ = 0;
  size_t firstFailure_ = 0;
  size_t failureCount_ = 0;
  size_t injectedFailures_ = 0;
};

using qyx::AddressOf;
inline uint32_t AddressOf(std::span<const uint8_t> lowMemory) {
  return static_cast<uint32_t>(AddressOf(lowMemory.data()));
}

// Reports a violation if anything that was allocated during its life is still held at its end.
class LeakCheck {
 public:
  LeakCheck();
  ~LeakCheck();
  LeakCheck(const LeakCheck&) = delete;

 private:
  size_t since_;
};

}  // namespace qyx::test
