#include "tests/support/images.h"

#include "platform/runtime/device_path.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

void Describe(FakeImages::Record& image, EFI_HANDLE parent) {
  image.protocol = {.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION,
                    .ParentHandle = parent,
                    .SystemTable = &Bed().tables.system,
                    .FilePath = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(image.path.data()),
                    .ImageBase = image.source.data(),
                    .ImageSize = image.source.size(),
                    .ImageCodeType = parent ? EfiLoaderCode : EfiBootServicesCode,
                    .ImageDataType = parent ? EfiLoaderData : EfiBootServicesData};
}

}  // namespace

EFI_HANDLE FakeImages::NewImage() {
  Record& image = dispatched_.emplace_back(Record{.path = BlobOf(EndNode)});
  Describe(image, nullptr);
  return Bed().protocols.Install(image.protocol);
}

FakeImages::Record* FakeImages::Find(EFI_HANDLE handle) {
  const auto found = std::ranges::find(loads, handle, &Record::handle);
  return handle && found != loads.end() && !found->unloaded ? &*found : nullptr;
}

EFI_STATUS FakeImages::LoadImage(BOOLEAN bootPolicy, EFI_HANDLE parent,
                                 const EFI_DEVICE_PATH_PROTOCOL* path, const void* source,
                                 size_t size, EFI_HANDLE* handle) {
  if (!handle || !parent || !Bed().protocols.Find<EFI_LOADED_IMAGE_PROTOCOL>(parent))
    return EFI_INVALID_PARAMETER;
  Record& image = loads.emplace_back(Record{.path = path ? Join(NodesOf(path), EndNode) : Blob{},
                                            .source = BlobAt(source, source ? size : 0),
                                            .bootPolicy = bootPolicy != 0});
  Describe(image, parent);
  const EFI_STATUS status = onLoad ? onLoad(image) : source ? EFI_SUCCESS : EFI_NOT_FOUND;
  // An image that may not be started is loaded all the same, and its caller has to unload it.
  if (Succeeded(status) || status == EFI_SECURITY_VIOLATION)
    *handle = image.handle = Bed().protocols.Install(image.protocol);
  return status;
}

EFI_STATUS FakeImages::StartImage(EFI_HANDLE handle, size_t* exitDataSize, char16_t** exitData) {
  Record* image = Find(handle);
  if (!image || std::exchange(image->started, true))
    return EFI_INVALID_PARAMETER;
  if (exitDataSize && exitData) {
    *exitDataSize = 0;
    *exitData = nullptr;
  }
  return onStart ? onStart(*image) : EFI_SUCCESS;
}

EFI_STATUS FakeImages::UnloadImage(EFI_HANDLE handle) {
  Record* image = Find(handle);
  if (!image)
    return EFI_INVALID_PARAMETER;
  image->unloaded = true;
  return Bed().protocols.UninstallProtocolInterface(handle, &EFI_LOADED_IMAGE_PROTOCOL::Guid,
                                                    &image->protocol);
}

EFI_STATUS FakeImages::ExitBootServices(EFI_HANDLE, size_t) {
  Bed().ExitBootServices();
  return EFI_SUCCESS;
}

EFI_STATUS FakeImages::SetWatchdogTimer(size_t timeout, uint64_t, size_t, const char16_t*) {
  watchdogSettings.push_back(timeout);
  return EFI_SUCCESS;
}

}  // namespace qyx::test
