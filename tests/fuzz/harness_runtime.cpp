// Linked into every fuzz harness: the sanitizer's settings for fuzzing, and a count of the heap's
// work, by which a harness's cost per input can be compared on any machine.
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<size_t> allocations;
std::atomic<size_t> allocatedBytes;

void CountAllocation(const volatile void*, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
}

void IgnoreFree(const volatile void*) {}

void ReportCounts() {
  std::fprintf(stderr, "Heap: %zu allocations, %zu bytes\n", allocations.load(),
               allocatedBytes.load());
}

// QYX_COUNT_HEAP asks for the counts; the run prints them as it ends.
[[maybe_unused]] const bool counting = [] {
  if (std::getenv("QYX_COUNT_HEAP") == nullptr)
    return false;
  __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
  std::atexit(ReportCounts);
  return true;
}();

}  // namespace

// Each input is independent of the others and frees all it took well within this, so a freed
// block need not stay poisoned for the default 256 MB, which only sends each input's heap through
// memory that is cold.
//
// Every allocation records the stack that made it, and a bed's start makes thousands: at the
// default depth of thirty frames, walking and storing those stacks was a tenth of what an input
// cost. Eight frames still name the driver's function in a report, and the input that is kept
// replays in the host tests with whole stacks.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32:malloc_context_size=8";
}
