// On a panel of 2560 x 1600, with LogoPolicyWithTextsDxe and without the hash service.
#include "board/crypto/hash_service.h"
#include "include/badging.h"
#include "platform/runtime/firmware_volume.h"
#include "platform/runtime/protocol.h"
#include "tests/vm/boot/logo_checks.h"

namespace qyx::test {
namespace {

EFI_STATUS CheckMainLogo(const EFI_GUID& file, ImageFormat format, LogoAttribute attribute) {
  auto* badging = MUST(LocateProtocol<BadgingProtocol>());
  const LogoType type = LogoType::Main;
  uint32_t instance = 0;
  ImageFormat actualFormat{};
  LogoAttribute actualAttribute{};
  uint8_t* image = nullptr;
  size_t size = 0;
  size_t x = 0;
  size_t y = 0;
  MUST(badging->GetImage(badging, &instance, &type, &actualFormat, &image, &size, &actualAttribute,
                         &x, &y));
  Check(Bytes::Adopt(image, size) == MUST(ReadFirmwareSection(file)));
  CheckEqual(actualFormat, format);
  CheckEqual(actualAttribute, attribute);
  return EFI_SUCCESS;
}

// The first example of FIPS 180-4.
EFI_STATUS CheckHashService() {
  constexpr uint8_t Expected[] = {0xBA, 0x78, 0x16, 0xBF, 0x8F, 0x01, 0xCF, 0xEA, 0x41, 0x41, 0x40,
                                  0xDE, 0x5D, 0xAE, 0x22, 0x23, 0xB0, 0x03, 0x61, 0xA3, 0x96, 0x17,
                                  0x7A, 0x9C, 0xB4, 0x10, 0xFF, 0x61, 0xF2, 0x00, 0x15, 0xAD};
  const auto* hash = MUST(LocateProtocol<EFI_HASH2_PROTOCOL>());
  EFI_HASH2_OUTPUT output;
  MUST(hash->Hash(hash, &EFI_HASH_ALGORITHM_SHA256_GUID, BytesOf("abc").data(), 3, &output));
  Check(Equal(BytesOf(output).first(sizeof Expected), Expected));
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS RunChecks() {
  ShowScreen("large-panel");
  MUST(CheckMainLogo("df26f739-13e3-4e45-8019-5a3c2083069d"_guid, ImageFormat::Tga,
                     LogoAttribute::Center));

  // The certificate has been there all along, but could not be recognised.
  MUST(StartOnce<board::HashService>());
  MUST(CheckHashService());
  return CheckMainLogo("771f77d1-13af-48bf-2584-773d389e33ca"_guid, ImageFormat::Jpeg,
                       LogoAttribute::CustomPosition);
}

}  // namespace qyx::test
