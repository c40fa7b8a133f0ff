#include "board/crypto/hash_service.h"

#include "board/crypto/sha256.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

bool IsSha256(const EFI_GUID* algorithm) {
  return algorithm != nullptr && *algorithm == EFI_HASH_ALGORITHM_SHA256_GUID;
}

template <typename... Arguments>
EFI_STATUS EFIAPI Unsupported(Arguments...) {
  return EFI_UNSUPPORTED;
}

}  // namespace

HashService::HashService()
    : EFI_HASH2_PROTOCOL{.GetHashSize = Thunk<&HashService::GetHashSize>,
                         .Hash = Thunk<&HashService::Hash>,
                         .HashInit = Unsupported,
                         .HashUpdate = Unsupported,
                         .HashFinal = Unsupported} {}

EFI_STATUS HashService::Start() { return InstallProtocol<EFI_HASH2_PROTOCOL>(*this); }

EFI_STATUS HashService::GetHashSize(const EFI_GUID* algorithm, size_t* size) {
  if (!IsSha256(algorithm))
    return EFI_UNSUPPORTED;
  *size = sizeof(Sha256::Digest);
  return EFI_SUCCESS;
}

EFI_STATUS HashService::Hash(const EFI_GUID* algorithm, const uint8_t* message, size_t size,
                             EFI_HASH2_OUTPUT* hash) {
  if (!IsSha256(algorithm))
    return EFI_UNSUPPORTED;
  return WriteAt(hash->Bytes, 0, Sha256::Of({message, size}));
}

}  // namespace qyx::board
