// The least PE32+ image, as it lies in memory, that has a version resource.
#pragma once

#include "platform/runtime/pe_image.h"

namespace qyx::test {

struct VersionedImage {
  struct DirectoryOfOne {
    uint32_t header[4] = {0, 0, 0, 0x10000};
    uint32_t id;
    uint32_t offset;
  };
  static constexpr uint32_t Resources = 0x130;
  static constexpr uint32_t ResourcesSize = 0x84;

  char dosHeader[0x3C] = "MZ";
  uint32_t headerOffset = 0x40;
  uint16_t fileHeader[12] = {0x4550, 0, 0x8664, 1, 0, 0, 0, 0, 0, 0, 176, 0};
  uint16_t optionalMagic = 0x20B;
  uint8_t optionalFields[106] = {};
  uint32_t directoryCount = 8;
  PeDirectory directories[8] = {{}, {}, {Resources, ResourcesSize}};
  PeSection section{".rsrc", ResourcesSize, Resources};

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
