// The headers of a PE32 or PE32+ image that is not ours, read within its bounds.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx {

struct PeDirectory {
  uint32_t address;
  uint32_t size;
};

inline constexpr size_t PeCertificateDirectory = 4;

struct PeSection {
  char name[8];
  uint32_t virtualSize;
  uint32_t virtualAddress;
  uint32_t rawSize;
  uint32_t rawOffset;
  uint32_t unused[4];
};
static_assert(sizeof(PeSection) == 40);

// Where the headers lie, as offsets in the image. Nothing behind the optional header's magic need
// be present, so this also serves for the first piece of a file.
struct PeLayout {
  // The DOS header may be missing. EFI_UNSUPPORTED without the PE signature.
  static Result<PeLayout> Of(ByteSpan image);

  bool HasKnownMagic() const;
  uint64_t SizeOfHeadersField() const { return optionalHeader + 60; }
  uint64_t ChecksumField() const { return optionalHeader + 64; }
  uint64_t DirectoryCountField() const;

  // EFI_NOT_FOUND when the image has too few directories.
  Result<uint64_t> FindDirectoryEntry(ByteSpan image, size_t index) const;

  uint64_t optionalHeader;
  uint64_t sectionTable;
  uint16_t sectionCount;
  uint16_t magic;
};

// An image with a DOS header and all its other headers whole.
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
