#include "platform/runtime/pcd.h"

#include "platform/runtime/protocol.h"
#include "platform/uefi/smm.h"

namespace qyx {
namespace {

// In SMM the boot-services provider serves the entry point only: once SMM is locked its code and
// data lie in memory that the operating system owns, so a handler must not call through it.
Result<EFI_PCD_PROTOCOL*> LocateProvider() {
  auto provider = LocateProtocol<EFI_PCD_PROTOCOL>();
  if (provider || !InSmm())
    return provider;
  if (IsProtocolInstalled(EFI_SMM_READY_TO_LOCK_PROTOCOL::Guid))
    return EFI_NOT_FOUND;
  return LocateBootProtocol<EFI_PCD_PROTOCOL>();
}

}  // namespace

Result<EFI_PCD_PROTOCOL*> detail::ProviderOf(const PcdToken& token) {
  EFI_PCD_PROTOCOL* provider = TRY(LocateProvider());
  if (provider->GetSize(&token.space, token.number) == 0)
    return EFI_NOT_FOUND;
  return provider;
}

Result<ByteSpan> GetPcd(const Pcd<ByteSpan>& pcd) {
  const EFI_PCD_PROTOCOL* provider = TRY(detail::ProviderOf(pcd));
  const void* value = provider->GetPtr(&pcd.space, pcd.number);
  if (value == nullptr)
    return EFI_NOT_FOUND;
  return BytesAt(value, provider->GetSize(&pcd.space, pcd.number));
}

EFI_STATUS SetPcd(const Pcd<ByteSpan>& pcd, ByteSpan value) {
  size_t size = value.size();
  return TRY(detail::ProviderOf(pcd))->SetPtr(&pcd.space, pcd.number, &size, value.data());
}

Result<uint32_t> NextPcdToken(const EFI_GUID& space, uint32_t number) {
  size_t next = number;
  TRY(TRY(LocateProvider())->GetNextToken(&space, &next));
  if (next == EFI_PCD_INVALID_TOKEN_NUMBER)
    return EFI_NOT_FOUND;
  return static_cast<uint32_t>(next);
}

}  // namespace qyx
