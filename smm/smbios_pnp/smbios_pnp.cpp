#include "smm/smbios_pnp/smbios_pnp.h"

#include "library/flash_device/flash_device.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"
#include "smm/smbios_pnp/entry_point_sender.h"
#include "smm/smbios_pnp/functions.h"

namespace qyx::smbios_pnp {
namespace {

// Another processor may hold the command in AL by chance, but hardly the port in DX as well.
Result<SaveState> FindCallingProcessor() {
  const auto* protocol = FindProtocol<EFI_SMM_CPU_PROTOCOL>();
  if (protocol == nullptr)
    return EFI_OUT_OF_RESOURCES;
  Result<SaveState> found = EFI_NOT_FOUND;
  for (size_t index = 0; index < SmmServices().NumberOfCpus; ++index) {
    const SaveState cpu{*protocol, index};
    if (static_cast<uint8_t>(cpu.Read(EFI_SMM_SAVE_STATE_REGISTER_RAX).ValueOr(0)) !=
        SmbiosPnpSwSmi)
      continue;
    if (static_cast<uint16_t>(cpu.Read(EFI_SMM_SAVE_STATE_REGISTER_RDX).ValueOr(0)) ==
        SoftwareSmiPort)
      return cpu;
    found = cpu;
  }
  return found;
}

}  // namespace

EFI_STATUS SmbiosPnpEntry(const Settings& settings) {
  return InSmm() ? StartOnce<Service>(settings) : StartOnce<EntryPointSender>(settings);
}

EFI_STATUS Service::Start() {
  // Only the SMM half detects the part: the DXE half may be dispatched before the chipset's SPI
  // service, and would then remember the generic part for every image after it.
  TRY(FlashDeviceLibConstructor());
  smram_ = TRY(SmramMap::Load());
  TRY(gpnv_.Start(settings_));
  // Each registration stands on its own. Without the legacy-boot notification, buffers stay in the
  // tool command buffer; without the receiver, the tables are found by their anchors.
  (void)legacyBootNotify_.Register<&Service::OnLegacyBoot>(EDKII_SMM_LEGACY_BOOT_PROTOCOL::Guid);
  (void)smi_.Register<&Service::PnpSmbiosSwSmiHandler>(SmbiosPnpSwSmi);
  EFI_HANDLE handle = nullptr;
  (void)SmmServices().SmiHandlerRegister(StateThunk<&Service::ReceiveEntryPoints>,
                                         &SmbiosEntryPointMessage::Guid, &handle);
  return EFI_SUCCESS;
}

EFI_STATUS Service::ReceiveEntryPoints(EFI_HANDLE, const void*, void* message, size_t* size) {
  using Data = SmbiosEntryPointMessage::Data;
  if (message != nullptr && size != nullptr && *size >= sizeof(Data) &&
      smram_.IsOutside({AddressOf(message), sizeof(Data)}))
    table_.Receive(*ReadAt<Data>(BytesAt(message, sizeof(Data))));
  return EFI_SUCCESS;
}

EFI_STATUS Service::PnpSmbiosSwSmiHandler() {
  const SaveState cpu = TRY(FindCallingProcessor());
  const Caller caller =
      TRY(Caller::From(cpu, {smram_, FindProtocol<ToolSmiProtocol>(), legacyBoot_}));
  if (caller.IsFlat()) {
    const PnpResult result = RunFunction({caller, caller.ArgumentAddress(), table_, gpnv_});
    return cpu.Write(EFI_SMM_SAVE_STATE_REGISTER_RAX, std::to_underlying(result));
  }

  // A frame that is refused leaves no place for an answer.
  const CallerBuffer frameBuffer = TRY(caller.BufferAt(caller.ArgumentAddress(), sizeof(PnpFrame)));
  const auto frame = frameBuffer.Read<PnpFrame>();
  const uint64_t block = caller.LinearAddress(frame.blockSegment, frame.blockOffset);
  frameBuffer.Write(RunFunction({caller, block, table_, gpnv_}));
  return EFI_SUCCESS;
}

}  // namespace qyx::smbios_pnp
