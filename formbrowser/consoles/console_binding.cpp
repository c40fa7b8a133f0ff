#include "formbrowser/consoles/console_binding.h"

#include "platform/runtime/protocol.h"
#include "platform/runtime/string.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/console.h"

namespace qyx::browser {
namespace {

// Below the versions of ordinary drivers, so that they have made a device a console before this
// binding is asked about it.
constexpr uint32_t BindingVersion = 9;

// The driver's names, each for the languages of a list in which both forms may stand.
struct DriverName {
  AsciiView languages;
  const char16_t* name;
};
constexpr DriverName DriverNames[] = {{"eng;en", u"Qyx Form Browser Driver"}};

// UEFI 2.8 names a language in the older protocol by an ISO 639-2 code of three letters, and in the
// newer one by an RFC 4646 tag, which counts whole.
enum class LanguageForm { Iso639, Rfc4646 };

// RFC 4646 lists, and the lists of the names, separate their entries by ';'. The older protocol's
// own list is a row of three-letter codes.
enum class ListKind { Separated, ThreeLetterCodes };

bool IsListed(AsciiView list, AsciiView language, ListKind kind) {
  const bool separated = kind == ListKind::Separated;
  while (!list.empty()) {
    const size_t length = separated ? std::min(list.find(';'), list.size()) : 3;
    if (list.substr(0, length) == language)
      return true;
    list.remove_prefix(std::min(length + (separated ? 1 : 0), list.size()));
  }
  return false;
}

template <LanguageForm Form>
EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL* self, const char* requested,
                                const char16_t** name) {
  if (requested == nullptr || name == nullptr)
    return EFI_INVALID_PARAMETER;
  AsciiView language = ViewOf(requested);
  if (Form == LanguageForm::Iso639)
    language = language.substr(0, 3);
  const ListKind own =
      Form == LanguageForm::Iso639 ? ListKind::ThreeLetterCodes : ListKind::Separated;
  if (!IsListed(ViewOf(self->SupportedLanguages), language, own))
    return EFI_UNSUPPORTED;
  for (const DriverName& entry : DriverNames) {
    if (IsListed(entry.languages, language, ListKind::Separated)) {
      *name = entry.name;
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL*, EFI_HANDLE, EFI_HANDLE,
                                    const char*, const char16_t**) {
  return EFI_UNSUPPORTED;
}

}  // namespace

ConsoleHotPlugBinding::ConsoleHotPlugBinding()
    : EFI_DRIVER_BINDING_PROTOCOL{.Supported = Thunk<&ConsoleHotPlugBinding::SupportsDevice>,
                                  .Start = Thunk<&ConsoleHotPlugBinding::StartDevice>,
                                  .Stop = Thunk<&ConsoleHotPlugBinding::StopDevice>,
                                  .Version = BindingVersion},
      name_{GetDriverName<LanguageForm::Iso639>, GetControllerName, "eng"},
      name2_{GetDriverName<LanguageForm::Rfc4646>, GetControllerName, "en"} {}

EFI_STATUS ConsoleHotPlugBinding::Install(Notify started, Notify stopped) {
  started_ = started;
  stopped_ = stopped;
  DriverBindingHandle = this->ImageHandle = qyx::ImageHandle();
  return BootServices().InstallMultipleProtocolInterfaces(
      &DriverBindingHandle, &Guid, static_cast<EFI_DRIVER_BINDING_PROTOCOL*>(this),
      &EFI_COMPONENT_NAME_PROTOCOL_GUID, &name_, &EFI_COMPONENT_NAME2_PROTOCOL::Guid, &name2_,
      nullptr);
}

Vector<EFI_HANDLE> ConsoleHotPlugBinding::Uninstall() {
  Vector<EFI_HANDLE> released = std::move(devices_);
  for (EFI_HANDLE device : released)
    (void)BootServices().DisconnectController(device, DriverBindingHandle, nullptr);
  (void)BootServices().UninstallMultipleProtocolInterfaces(
      DriverBindingHandle, &Guid, static_cast<EFI_DRIVER_BINDING_PROTOCOL*>(this),
      &EFI_COMPONENT_NAME_PROTOCOL_GUID, &name_, &EFI_COMPONENT_NAME2_PROTOCOL::Guid, &name2_,
      nullptr);
  DriverBindingHandle = this->ImageHandle = nullptr;
  return released;
}

// Opening it exclusively makes the firmware stop the driver that has it now.
bool ConsoleHotPlugBinding::OpenMarker(EFI_HANDLE device, const EFI_GUID& marker) {
  void* interface = nullptr;
  return Succeeded(
      BootServices().OpenProtocol(device, &marker, &interface, DriverBindingHandle, device,
                                  EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE));
}

bool ConsoleHotPlugBinding::CloseMarker(EFI_HANDLE device, const EFI_GUID& marker) {
  return Succeeded(BootServices().CloseProtocol(device, &marker, DriverBindingHandle, device));
}

EFI_STATUS ConsoleHotPlugBinding::SupportsDevice(EFI_HANDLE device,
                                                 const EFI_DEVICE_PATH_PROTOCOL*) {
  if (FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(device) == nullptr)
    return EFI_UNSUPPORTED;
  // The test below takes the device from its driver, so starting it must not fail afterwards.
  TRY(devices_.Reserve(devices_.size() + 1));
  for (const EFI_GUID& marker : {EFI_CONSOLE_IN_DEVICE_GUID, EFI_CONSOLE_OUT_DEVICE_GUID}) {
    if (OpenMarker(device, marker)) {
      CloseMarker(device, marker);
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS ConsoleHotPlugBinding::StartDevice(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL*) {
  const bool input = OpenMarker(device, EFI_CONSOLE_IN_DEVICE_GUID);
  const bool output = OpenMarker(device, EFI_CONSOLE_OUT_DEVICE_GUID);
  if (!input && !output)
    return EFI_UNSUPPORTED;
  if (!devices_.Contains(device))
    TRY(devices_.Append(device));
  started_(device);
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleHotPlugBinding::StopDevice(EFI_HANDLE device, size_t, EFI_HANDLE*) {
  stopped_(device);
  devices_.RemoveIf([device](EFI_HANDLE held) { return held == device; });
  const bool input = CloseMarker(device, EFI_CONSOLE_IN_DEVICE_GUID);
  const bool output = CloseMarker(device, EFI_CONSOLE_OUT_DEVICE_GUID);
  return input || output ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace qyx::browser
