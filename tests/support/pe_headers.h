// The headers of a PE32+ file as test data, in the places where a loader finds them: the DOS
// header's pointer, the signature, the file header, the optional header with all sixteen
// directories, and one section. What a test does not set is zero. Needs no test framework.
#pragma once

#include <cstddef>

#include "platform/runtime/pe_image.h"

namespace qyx::test {

struct PeHeaders {
  static constexpr uint16_t X64 = 0x8664;
  static constexpr uint16_t OptionalHeaderSize = 240;

  // The headers with a certificate table of that size.
  constexpr PeHeaders WithCertificates(uint32_t size) const {
    PeHeaders copy = *this;
    copy.directories[PeCertificateDirectory].size = size;
    return copy;
  }

  uint16_t dosMagic = 0x5A4D;  // "MZ"
  uint8_t dosFields[0x3A] = {};
  uint32_t headerOffset = 0x40;
  uint32_t signature = 0x4550;  // "PE\0\0"
  uint16_t machine = 0;
  uint16_t sectionCount = 0;
  uint32_t fileFields[3] = {};
  uint16_t optionalHeaderSize = 0;
  uint16_t characteristics = 0;
  uint16_t magic = 0x20B;  // PE32+
  uint8_t optionalFields[58] = {};
  uint32_t headersSize = 0;
  uint8_t moreOptionalFields[44] = {};
  uint32_t directoryCount = 16;
  PeDirectory directories[16] = {};
  PeSection section{};
};
static_assert(offsetof(PeHeaders, headerOffset) == 0x3C);
static_assert(offsetof(PeHeaders, magic) == 0x58);
static_assert(offsetof(PeHeaders, headersSize) == offsetof(PeHeaders, magic) + 60);
static_assert(offsetof(PeHeaders, directoryCount) == offsetof(PeHeaders, magic) + 108);
static_assert(offsetof(PeHeaders, section) ==
              offsetof(PeHeaders, magic) + PeHeaders::OptionalHeaderSize);

}  // namespace qyx::test
