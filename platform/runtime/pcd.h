// Dynamic PCDs. A token is a named constant that carries its type:
//
//   inline constexpr Pcd<bool> EcAccessPcd{LibraryPcdTokenSpace, 0x18656014};
//
// The provider is a DXE driver, so an SMM image reads what it needs in its entry point: once SMM
// is locked, an SMM image without a provider of its own finds none.
#pragma once

#include <concepts>

#include "platform/runtime/bytes.h"
#include "platform/uefi/pcd.h"

namespace qyx {

struct PcdToken {
  EFI_GUID space;
  uint32_t number;

  constexpr bool operator==(const PcdToken&) const = default;
};

// T is bool, an unsigned integer, or ByteSpan for a pointer token.
template <typename T>
struct Pcd : PcdToken {
  constexpr Pcd(EFI_GUID space, uint32_t number) : PcdToken{space, number} {}
};

namespace detail {
// Fails with EFI_NOT_FOUND unless the token exists.
Result<EFI_PCD_PROTOCOL*> ProviderOf(const PcdToken& token);
}  // namespace detail

// EFI_NOT_FOUND without a provider or for an unknown token.
template <std::unsigned_integral T>
Result<T> GetPcd(const Pcd<T>& pcd) {
  const EFI_PCD_PROTOCOL* provider = TRY(detail::ProviderOf(pcd));
  if constexpr (std::same_as<T, bool>)
    return provider->GetBool(&pcd.space, pcd.number) != 0;
  else if constexpr (sizeof(T) == 1)
    return provider->Get8(&pcd.space, pcd.number);
  else if constexpr (sizeof(T) == 2)
    return provider->Get16(&pcd.space, pcd.number);
  else if constexpr (sizeof(T) == 4)
    return provider->Get32(&pcd.space, pcd.number);
  else
    return provider->Get64(&pcd.space, pcd.number);
}

template <std::unsigned_integral T>
EFI_STATUS SetPcd(const Pcd<T>& pcd, std::type_identity_t<T> value) {
  const EFI_PCD_PROTOCOL* provider = TRY(detail::ProviderOf(pcd));
  if constexpr (std::same_as<T, bool>)
    return provider->SetBool(&pcd.space, pcd.number, value);
  else if constexpr (sizeof(T) == 1)
    return provider->Set8(&pcd.space, pcd.number, value);
  else if constexpr (sizeof(T) == 2)
    return provider->Set16(&pcd.space, pcd.number, value);
  else if constexpr (sizeof(T) == 4)
    return provider->Set32(&pcd.space, pcd.number, value);
  else
    return provider->Set64(&pcd.space, pcd.number, value);
}

// The bytes stay the provider's.
Result<ByteSpan> GetPcd(const Pcd<ByteSpan>& pcd);
EFI_STATUS SetPcd(const Pcd<ByteSpan>& pcd, ByteSpan value);

// The token of the space after `number`, the first after 0; EFI_NOT_FOUND after the last.
Result<uint32_t> NextPcdToken(const EFI_GUID& space, uint32_t number);

}  // namespace qyx
