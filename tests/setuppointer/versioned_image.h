// The least PE32+ image, as it lies in memory, that has a version resource.
#pragma once

#include "tests/support/pe_headers.h"

namespace qyx::test {

struct VersionedImage {
  struct DirectoryOfOne {
    uint32_t header[4] = {0, 0, 0, 0x10000};
    uint32_t id;
    uint32_t offset;
  };
  static constexpr uint32_t Resources = sizeof(PeHeaders);
  static constexpr uint32_t ResourcesSize = 0x84;

  PeHeaders headers{.machine = PeHeaders::X64,
                    .sectionCount = 1,
                    .optionalHeaderSize = PeHeaders::OptionalHeaderSize,
                    .directories = {{}, {}, {Resources, ResourcesSize}},
                    .section = {".rsrc", ResourcesSize, Resources}};

  DirectoryOfOne tree[3] = {{.id = 16, .offset = 0x80000018},
                            {.id = 1, .offset = 0x80000030},
                            {.id = 0x409, .offset = 0x48}};
  uint32_t dataAddress = Resources + 0x58;
  uint32_t dataSize = 44;
  uint32_t dataRest[2] = {};

  uint16_t blockHeader[3] = {44, 4, 0};
  char16_t key[16] = u"VS_VERSION_INFO";
  uint16_t padding = 0;
  uint32_t signature = 0xFEEF04BD;
};
static_assert(offsetof(VersionedImage, tree) == VersionedImage::Resources);
static_assert(sizeof(VersionedImage) == VersionedImage::Resources + VersionedImage::ResourcesSize);

}  // namespace qyx::test
