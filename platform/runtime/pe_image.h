// The headers of a PE32 or PE32+ image that is not ours, read within its bounds.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx {

struct PeDirectory {
  uint32_t address;
  uint32_t size;
};

struct PeSection {
  char name[8];
  uint32_t virtualSize;
  uint32_t virtualAddress;
  uint32_t rawSize;
  uint32_t rawOffset;
  uint32_t unused[4];
};
static_assert(sizeof(PeSection) == 40);

class PeImage {
 public:
  // The bytes may be a file or a loaded image, and must outlive the result.
  static Result<PeImage> Parse(ByteSpan image);

  // Both give EFI_NOT_FOUND for one that the image lacks.
  Result<PeDirectory> Directory(size_t index) const;
  Result<PeSection> FindSection(AsciiView name) const;

 private:
  PeImage(ByteSpan directories, ByteSpan sections)
      : directories_(directories), sections_(sections) {}

  ByteSpan directories_;
  ByteSpan sections_;
};

}  // namespace qyx
