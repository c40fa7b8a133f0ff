// Finding and installing protocols. A protocol's type carries its GUID as `Protocol::Guid`.
//
// The plain functions use the database of the image's own phase: the SMM database in SMM, the
// boot-services database otherwise. The "Boot" ones serve SMM images in their entry point.
#pragma once

#include "platform/runtime/image.h"
#include "platform/runtime/vector.h"

namespace qyx {

// A marker protocol has a null interface.
Result<void*> LocateProtocol(const EFI_GUID& guid);
Result<void*> LocateBootProtocol(const EFI_GUID& guid);
Result<void*> HandleProtocol(EFI_HANDLE handle, const EFI_GUID& guid);

inline bool IsProtocolInstalled(const EFI_GUID& guid) { return Succeeded(LocateProtocol(guid)); }

// The handles that carry the protocol; having none is not a failure.
Result<Vector<EFI_HANDLE>> LocateHandles(const EFI_GUID& guid);

// A null `handle` becomes a new one.
EFI_STATUS InstallProtocol(EFI_HANDLE& handle, const EFI_GUID& guid, void* interface = nullptr);
EFI_STATUS UninstallProtocol(EFI_HANDLE handle, const EFI_GUID& guid, void* interface = nullptr);

template <typename Protocol>
Result<Protocol*> LocateProtocol() {
  return static_cast<Protocol*>(TRY(LocateProtocol(Protocol::Guid)));
}

template <typename Protocol>
Result<Protocol*> LocateBootProtocol() {
  return static_cast<Protocol*>(TRY(LocateBootProtocol(Protocol::Guid)));
}

template <typename Protocol>
Result<Protocol*> HandleProtocol(EFI_HANDLE handle) {
  return static_cast<Protocol*>(TRY(HandleProtocol(handle, Protocol::Guid)));
}

template <typename Protocol>
Result<Vector<EFI_HANDLE>> LocateHandles() {
  return LocateHandles(Protocol::Guid);
}

// For optional protocols: null when absent.
template <typename Protocol>
Protocol* FindProtocol() {
  return LocateProtocol<Protocol>().ValueOr(nullptr);
}

template <typename Protocol>
Protocol* FindProtocol(EFI_HANDLE handle) {
  return HandleProtocol<Protocol>(handle).ValueOr(nullptr);
}

// The type is always spelled out, so that an object is converted to the table it derives from:
// `InstallProtocol<SpeakerProtocol>(handle_, *this)`.
template <typename Protocol>
EFI_STATUS InstallProtocol(EFI_HANDLE& handle, std::type_identity_t<Protocol>& interface) {
  return InstallProtocol(handle, Protocol::Guid, &interface);
}

// On a new handle.
template <typename Protocol>
EFI_STATUS InstallProtocol(std::type_identity_t<Protocol>& interface) {
  EFI_HANDLE handle = nullptr;
  return InstallProtocol<Protocol>(handle, interface);
}

template <typename Protocol>
EFI_STATUS UninstallProtocol(EFI_HANDLE handle, std::type_identity_t<Protocol>& interface) {
  return UninstallProtocol(handle, Protocol::Guid, &interface);
}

}  // namespace qyx
