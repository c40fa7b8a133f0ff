#include "platform/runtime/protocol.h"

namespace qyx {

// Each HII string that is got or set looks up its protocol here, so the image is looked up once.
Result<void*> LocateProtocol(const EFI_GUID& guid) {
  const Image& image = CurrentImage();
  void* interface = nullptr;
  TRY(image.smmTable ? image.smmTable->SmmLocateProtocol(&guid, nullptr, &interface)
                     : image.systemTable->BootServices->LocateProtocol(&guid, nullptr, &interface));
  return interface;
}

Result<void*> LocateBootProtocol(const EFI_GUID& guid) {
  void* interface = nullptr;
  TRY(BootServices().LocateProtocol(&guid, nullptr, &interface));
  return interface;
}

Result<void*> HandleProtocol(EFI_HANDLE handle, const EFI_GUID& guid) {
  const Image& image = CurrentImage();
  const auto lookUp = image.smmTable ? image.smmTable->SmmHandleProtocol
                                     : image.systemTable->BootServices->HandleProtocol;
  void* interface = nullptr;
  TRY(lookUp(handle, &guid, &interface));
  return interface;
}

Result<Vector<EFI_HANDLE>> LocateHandles(const EFI_GUID& guid) {
  const auto locate = InSmm() ? SmmServices().SmmLocateHandle : BootServices().LocateHandle;
  Vector<EFI_HANDLE> handles;
  size_t size = 0;
  EFI_STATUS status;
  // A notification may add handles between asking for the size and fetching them.
  while ((status = locate(ByProtocol, &guid, nullptr, &size, handles.data())) ==
         EFI_BUFFER_TOO_SMALL)
    TRY(handles.Resize(size / sizeof(EFI_HANDLE)));
  if (status == EFI_NOT_FOUND)
    return Vector<EFI_HANDLE>{};
  TRY(status);
  handles.Truncate(size / sizeof(EFI_HANDLE));
  return handles;
}

EFI_STATUS InstallProtocol(EFI_HANDLE& handle, const EFI_GUID& guid, void* interface) {
  const auto install =
      InSmm() ? SmmServices().SmmInstallProtocolInterface : BootServices().InstallProtocolInterface;
  return install(&handle, &guid, EFI_NATIVE_INTERFACE, interface);
}

EFI_STATUS UninstallProtocol(EFI_HANDLE handle, const EFI_GUID& guid, void* interface) {
  const auto uninstall = InSmm() ? SmmServices().SmmUninstallProtocolInterface
                                 : BootServices().UninstallProtocolInterface;
  return uninstall(handle, &guid, interface);
}

}  // namespace qyx
