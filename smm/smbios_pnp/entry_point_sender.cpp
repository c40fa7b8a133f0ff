#include "smm/smbios_pnp/entry_point_sender.h"

#include "platform/runtime/bits.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/smbios.h"

namespace qyx::smbios_pnp {
namespace {

// After the events at TPL_CALLBACK, which may still add structures.
constexpr EFI_TPL LateTpl = TPL_CALLBACK - 1;

}  // namespace

EFI_STATUS EntryPointSender::Start() {
  // Locked SMM reaches only the runtime memory that was there before the lock.
  void* memory = nullptr;
  TRY(BootServices().AllocatePool(EfiRuntimeServicesData, sizeof *message_, &memory));
  message_.reset(new (memory) SmbiosEntryPointMessage);

  const auto create = [this](EFI_TPL tpl) {
    return readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, tpl,
                                      [this] { (void)SendEntryPointsToSmm(); });
  };
  // Not every firmware takes a level that has no name.
  const EFI_STATUS status = create(LateTpl);
  return status == EFI_INVALID_PARAMETER ? create(TPL_CALLBACK) : status;
}

EFI_STATUS EntryPointSender::SendEntryPointsToSmm() {
  readyToBoot_.Close();
  if (settings_.UsesEntryPoint2())
    message_->data.entryPoint2 = AddressOf(FindConfigurationTable(SMBIOS_TABLE_GUID));
  if (settings_.HasEntryPoint3())
    message_->data.entryPoint3 = AddressOf(FindConfigurationTable(SMBIOS3_TABLE_GUID));
  const auto* communication = TRY(LocateProtocol<EFI_SMM_COMMUNICATION_PROTOCOL>());
  size_t size = sizeof *message_;
  return communication->Communicate(communication, message_.get(), &size);
}

}  // namespace qyx::smbios_pnp
