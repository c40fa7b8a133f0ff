// Finding the volume on which capsule files lie, or are to be stored.
#pragma once

#include <array>

#include "platform/runtime/device_path.h"
#include "platform/runtime/file.h"

namespace qyx::capsule_delivery {

inline constexpr char16_t CapsuleDirectory[] = u"EFI\\UpdateCapsule";
// The name of the capsule files that this system stores for the next boot.
inline constexpr char16_t CapsuleFilePrefix[] = u"CapsuleUpdateFile";

// The folder, the longest name that FAT allows (255 characters) and the NUL. Operating systems
// name their files after the device, which takes more than 46 characters. A longer path is cut.
using CapsulePath = std::array<char16_t, sizeof(CapsuleDirectory) / sizeof(char16_t) + 255 + 1>;

struct CapsuleVolume {
  DevicePathView path;
  File root;
};

// The files in the capsule directory that are not empty; none when the directory reports a size
// of 0. An entry that cannot be read ends the list.
Result<Vector<FileInfo>> ListCapsuleDirectory(const File& root);

class CapsuleVolumes {
 public:
  // From now on, the option that is being booted is the only one that counts.
  void CacheBootCurrent();

  // The boot option's volume if its capsule folder holds a file that is not empty, or else the
  // first volume that does.
  Result<CapsuleVolume> FindCapsuleVolume() const;

  // The volume of the cached option. Without one, the first that `BootNext` or `BootOrder` leads
  // to.
  Result<CapsuleVolume> FindCapsuleVolumeFromBootOptions() const;

 private:
  Bytes bootCurrent_;  // A load option, or empty.
};

}  // namespace qyx::capsule_delivery
