// A fast boot connects only the disk that it booted from last time.
#pragma once

namespace qyx::boot_library {

// Connects everything after all if that disk is wanted again and is not there.
void CheckFastBootTargetDisk();

}  // namespace qyx::boot_library
