// LogoPolicyWithTextsDxe: a build of the logo policy that has texts, and knows the test
// certificate.
#include "board/crypto/sha256.h"
#include "boot/logo_policy/logo_policy.h"
#include "platform/runtime/image.h"
#include "platform/uefi/signature_list.h"

namespace qyx::logo {
namespace {

// Only its size and its digest matter.
constexpr std::array<uint8_t, 785> TestCertificate{0x30, 0x82};

// The variable is read-only once the drivers have started.
EFI_STATUS EnrolCertificate() {
  constexpr uint32_t SignatureSize = sizeof(EFI_GUID) + sizeof TestCertificate;
  constexpr EFI_SIGNATURE_LIST Header{{}, sizeof Header + SignatureSize, 0, SignatureSize};
  const Bytes list =
      TRY(ByteWriter{}.Write(Header).Write(EFI_GUID{}).Write(TestCertificate).Finish());
  return WriteVariable({u"dbDefault", EFI_GLOBAL_VARIABLE},
                       EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, list);
}

EFI_STATUS ReplaceOnlyTheLogos(const Settings& settings, BadgingTables& tables) {
  BadgingTables replaced = tables;
  const EFI_STATUS status = OemSvcUpdateBadging(settings, replaced);
  tables.logos = replaced.logos;
  return status;
}

}  // namespace
}  // namespace qyx::logo

EFI_STATUS qyx::ImageMain() {
  TRY(logo::EnrolCertificate());
  return StartOnce<logo::LogoPolicy>(
      logo::Settings{.fourLineStrings = true,
                     .firstScreenText = true,
                     .gate = {.certificateDigest = board::Sha256::Of(logo::TestCertificate)},
                     .OemBadging = logo::ReplaceOnlyTheLogos});
}
