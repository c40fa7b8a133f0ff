#include "tests/support/page_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace qyx::test {

std::vector<bool> HeldPages(const void* first, size_t count) {
  static const int pageMap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  static const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  constexpr uint64_t PresentOrSwapped = uint64_t{3} << 62;
  if (pageMap < 0)
    return {};
  // Not cleared first: the read fills it, and a bed's start reads hundreds of entries.
  const auto entries = std::make_unique_for_overwrite<uint64_t[]>(count);
  const size_t bytes = count * sizeof(uint64_t);
  const auto at =
      static_cast<off_t>(reinterpret_cast<uintptr_t>(first) / pageSize * sizeof(uint64_t));
  if (pread(pageMap, entries.get(), bytes, at) != static_cast<ssize_t>(bytes))
    return {};
  std::vector<bool> held(count);
  for (size_t page = 0; page < count; ++page)
    held[page] = (entries[page] & PresentOrSwapped) != 0;
  return held;
}

}  // namespace qyx::test
