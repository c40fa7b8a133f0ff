// What the system tells of this process's pages: the beds clear only what may have been written.
#pragma once

#include <cstddef>
#include <vector>

namespace qyx::test {

// Whether each of `count` pages of the system's size from `first` on may hold more than zeros: it
// is in memory, or swapped out. One that is neither reads as zeros. Empty when the system's page
// map can't be read.
std::vector<bool> HeldPages(const void* first, size_t count);

}  // namespace qyx::test
