// Stopping on a broken invariant.
#pragma once

namespace qyx {

// Halts an image; fails the process on the host.
[[noreturn]] void Panic(const char* reason);

}  // namespace qyx

// For mistakes of ours only. Bad input and failed allocations are answered with a status.
#define VERIFY(condition) ((condition) ? void() : ::qyx::Panic(#condition))
