#include "boot/boot_library/boot_library.h"

#include "boot/boot_library/boot_library_strings.h"
#include "library/chipset/post_code.h"
#include "library/firmware_info/firmware_info.h"
#include "library/variable/variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/list.h"
#include "platform/runtime/protocol.h"

namespace qyx::boot_library {
namespace {

// The record is in the pool and stays, because other images go on using it if this one is unloaded.
template <typename Record>
Result<Record*> FindOrInstall(void (*initialize)(Record&) = [](Record&) {}) {
  if (Record* found = FindProtocol<Record>())
    return found;
  Owned<Record> record = TRY(Make<Record>());
  initialize(*record);
  TRY(InstallProtocol<Record>(*record));
  return record.release();
}

// The default text stays when the item is missing or too long.
void CopyFirmwareInfo(FirmwareInfoItem item, EFI_HII_HANDLE strings, EFI_STRING_ID id) {
  std::array<char16_t, 32> text;
  size_t size = text.size();
  if (Succeeded(GetFirmwareInfoString(item, size, text.data())))
    (void)SetHiiString(strings, id, text.data());
}

}  // namespace

EFI_STATUS BootLibConstructor(const Settings& settings) { return StartOnce<BootLibrary>(settings); }

BootLibrary::~BootLibrary() {
  if (strings != nullptr)
    (void)RemoveHiiPackages(strings);
}

EFI_STATUS BootLibrary::Start() {
  TRY(WaypointLibConstructor());
  TRY(PostCodeLibConstructor());
  TRY(VarLibConstructor());
  TRY(FirmwareInfoLibConstructor());

  shared = TRY(FindOrInstall<BootLibSharedState>(
      [](BootLibSharedState& state) { InitializeList(state.usbWwidCache); }));

  strings = AddHiiPackages(StringListGuid, ImageHandle(), {GenericBdsLibStrings}).ValueOr(nullptr);
  if (strings == nullptr)
    return EFI_ABORTED;
  CopyFirmwareInfo(FirmwareInfoItem::Version, strings, string_id::FirmwareVersion);
  CopyFirmwareInfo(FirmwareInfoItem::Product, strings, string_id::MachineModel);
  CopyFirmwareInfo(FirmwareInfoItem::CoreVersion, strings, string_id::KernelVersion);

  TRY(modalToggleInstalled_.CreateProtocolNotify(ModalToggleProtocol::Guid, TPL_CALLBACK,
                                                 [this] { FindModalToggle(); }));
  modalToggleInstalled_.Signal();

  if (!settings.skipSharedBuffer)
    TRY(FindOrInstall<BootLibSharedBuffer>());
  return EFI_SUCCESS;
}

void BootLibrary::FindModalToggle() {
  modalToggle = FindProtocol<ModalToggleProtocol>();
  if (modalToggle != nullptr)
    modalToggleInstalled_.Close();
}

}  // namespace qyx::boot_library
