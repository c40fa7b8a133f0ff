#include "boot/logo_policy/platform_gate.h"

#include "include/secure_flash_mode.h"
#include "library/capsule/firmware_resources.h"
#include "platform/runtime/firmware_volume.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/hash.h"
#include "platform/uefi/signature_list.h"

namespace qyx::logo {
namespace {

constexpr VariableId DefaultDatabaseVariable{u"dbDefault", EFI_GLOBAL_VARIABLE};

bool EsrtHasClass(const EFI_GUID& firmwareClass) {
  return std::ranges::count(SystemResources(), firmwareClass,
                            &EFI_SYSTEM_RESOURCE_ENTRY::FwClass) != 0;
}

bool HasDigest(ByteSpan message, const CertificateDigest& digest) {
  const auto* hash = FindProtocol<EFI_HASH2_PROTOCOL>();
  EFI_HASH2_OUTPUT output;
  return hash != nullptr &&
         Succeeded(hash->Hash(hash, &EFI_HASH_ALGORITHM_SHA256_GUID, message.data(), message.size(),
                              &output)) &&
         Equal(BytesOf(output).first(digest.size()), digest);
}

// Only a list whose signatures have the size of the OEM's certificate is worth hashing.
bool HoldsCertificate(ByteSpan signatureLists, const CertificateDigest& digest) {
  constexpr size_t OwnerSize = sizeof(EFI_GUID);
  constexpr size_t CertificateSize = 785;

  ByteReader reader{signatureLists};
  while (const auto header = reader.Peek<EFI_SIGNATURE_LIST>()) {
    const auto list = reader.ReadBytes(header->SignatureListSize);
    if (!list || list->size() < sizeof *header)
      break;
    if (header->SignatureSize != OwnerSize + CertificateSize)
      continue;
    const auto certificate = Slice(*list, sizeof *header + OwnerSize, CertificateSize);
    if (certificate && HasDigest(*certificate, digest))
      return true;
  }
  return false;
}

}  // namespace

bool IsOemPlatform(const GateSettings& settings) {
  const auto isIn = [&](const Result<Bytes>& database) {
    return database && HoldsCertificate(*database, settings.certificateDigest);
  };
  return settings.enabled &&
         (EsrtHasClass(settings.firmwareClass) || isIn(ReadVariable(DefaultDatabaseVariable)) ||
          isIn(ReadFirmwareSection(SecureFlashCertFile)));
}

}  // namespace qyx::logo
