// Finding the volume on which capsule files lie, or are to be stored.
#pragma once

#include <array>

#include "platform/runtime/device_path.h"
#include "platform/runtime/file.h"

namespace qyx::capsule_delivery {

inline constexpr char16_t CapsuleDirectory[] = u"EFI\\UpdateCapsule";
// Only a file whose name starts with this makes a volume the capsule volume.
inline constexpr char16_t CapsuleFilePrefix[] = u"CapsuleUpdateFile";

// A longer path is cut.
using CapsulePath = std::array<char16_t, 64>;

struct CapsuleVolume {
  DevicePathView path;
  File root;
};

// The files in the capsule directory that are not empty. An entry that cannot be read ends the
// list.
Result<Vector<FileInfo>> ListCapsuleDirectory(const File& root);

class CapsuleVolumes {
 public:
  // From now on, the option that is being booted is the only one that counts.
  void CacheBootCurrent();

  // The boot option's volume if it holds capsule files, or else the first that does.
  Result<CapsuleVolume> FindCapsuleVolume() const;

  // The volume of the cached option. Without one, the first that `BootNext` or `BootOrder` leads
  // to.
  Result<CapsuleVolume> FindCapsuleVolumeFromBootOptions() const;

 private:
  Bytes bootCurrent_;  // A load option, or empty.
};

}  // namespace qyx::capsule_delivery
