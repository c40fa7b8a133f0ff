#include "formbrowser/model/hii_search.h"

#include "formbrowser/model/hii_packages.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/image.h"

namespace qyx::browser {

namespace {

EFI_HII_HANDLE FindAtDevicePath(const EFI_DEVICE_PATH_PROTOCOL* path, auto&& wanted) {
  EFI_HANDLE driver = nullptr;
  if (path == nullptr ||
      Failed(BootServices().LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL::Guid, &path, &driver)) ||
      path->Type != END_DEVICE_PATH_TYPE)
    return nullptr;
  for (EFI_HII_HANDLE handle : ListHiiHandles(EFI_HII_PACKAGE_FORMS).ValueOr({})) {
    if (GetHiiDriverHandle(handle).ValueOr(nullptr) == driver && wanted(handle))
      return handle;
  }
  return nullptr;
}

}  // namespace

EFI_HII_HANDLE DevicePathToHiiHandle(const EFI_DEVICE_PATH_PROTOCOL* path,
                                     const EFI_GUID& formSetGuid) {
  return FindAtDevicePath(
      path, [&](EFI_HII_HANDLE handle) { return HiiHandleHasFormSet(handle, formSetGuid); });
}

EFI_HII_HANDLE DevicePathToFormsHandle(const EFI_DEVICE_PATH_PROTOCOL* path) {
  return FindAtDevicePath(path, [](EFI_HII_HANDLE) { return true; });
}

}  // namespace qyx::browser
