#include "tables/acpi_config/acpi_config.h"

#include "include/platform_tables.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/cpu.h"
#include "tables/acpi_config/acpi_tables.h"
#include "tables/acpi_config/nvs_map.h"
#include "tables/acpi_config/pch_devices.h"
#include "tables/acpi_config/ps2_probe.h"
#include "tables/acpi_config/ssdts.h"
#include "tables/acpi_config/super_io.h"

namespace qyx::acpi_config {
namespace {

constexpr size_t ReservedNvsSize = 64 * KiB;
constexpr size_t SecondAreaBoardFeatures = 0x0B;

void ReadSetupVariables(SetupCopies& setup) {
  // No field comes from the main `Setup`, but the platform lists it among the driver's inputs, so
  // it is read with the others all the same.
  std::array<uint8_t, SetupVariable.size> main;
  (void)ReadVariableInto(SetupVariable, main);
  (void)ReadVariableInto(PlatformSetupVariable, setup.platform);
  (void)ReadVariableInto(SaSetupVariable, setup.sa);
  (void)ReadVariableInto(MeSetupVariable, setup.me);
  (void)ReadVariableInto(CpuSetupVariable, setup.cpu);
  (void)ReadVariableInto(PchSetupVariable, setup.pch);
}

std::optional<std::array<uint32_t, 4>> ReadBoardTable() {
  const uint32_t address = GetPcd(BoardTableAddressPcd).ValueOr(0);
  if (GetPcd(BoardTableSizePcd).ValueOr(0) == 0 || address == 0)
    return std::nullopt;
  std::array<uint32_t, 4> table;
  memcpy(table.data(), PointerTo(address), sizeof table);
  return table;
}

}  // namespace

EFI_STATUS AcpiConfig::Start() {
  TRY(EcLibConstructor());
  const auto inputs = TRY(Make<NvsInputs>());
  ReadSetupVariables(inputs->setup);
  nvs_ = *TRY(LocateProtocol<PlatformNvsAreaProtocol>());
  inputs->enabledProcessors = TRY(CountProcessors());

  // From here on a failure only changes what the operating system is told.
  ProbePlatform(*inputs);
  FillNvsAreas(*inputs);
  (void)readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_CALLBACK,
                                   [this] { Ps2AuxProbeAtReadyToBoot(); });
  (void)AllocateAcpiNvsBelow4G(ReservedNvsSize);
  InstallTables(inputs->setup);
  settings_.OemAcpiFinalHook(nvs_.area, nvs_.secondArea);
  return EFI_SUCCESS;
}

Result<size_t> AcpiConfig::CountProcessors() {
  auto* processors = TRY(LocateProtocol<EFI_MP_SERVICES_PROTOCOL>());
  size_t total = 1;
  size_t enabled = 1;
  (void)processors->GetNumberOfProcessors(processors, &total, &enabled);
  if (Failed(processorIds_.Resize(total)) || Failed(processorOrder_.Resize(total)))
    return EFI_UNSUPPORTED;
  return enabled;
}

void AcpiConfig::ProbePlatform(NvsInputs& inputs) const {
  inputs.processorSignature = Cpuid(1).eax;

  uint8_t acPresent = 1;
  inputs.acPresent = settings_.OemAcStatusService(acPresent) != EFI_MEDIA_CHANGED || acPresent != 0;

  inputs.boardFeatures = GetPcd(BoardFeaturesPcd).ValueOr(false);
  if (inputs.boardFeatures) {
    EFI_STATUS status = EFI_UNSUPPORTED;
    uint8_t value = 0;
    settings_.OemAcpiBoardHook(status, value);
    if (status == EFI_SUCCESS)
      inputs.boardHookByte = value;
  }

  inputs.superIo = ProbeSuperIo();
  ApplyDevicePresenceAdjustments(inputs.setup);
  inputs.deviceEnableMask = BuildDeviceEnableMask(inputs.setup);
  inputs.sataConfigByte = ReadSataConfigByte();
  inputs.boardTable = ReadBoardTable();
}

void AcpiConfig::FillNvsAreas(const NvsInputs& inputs) const {
  const MutableByteSpan area{nvs_.area, PlatformNvsAreaProtocol::AreaSize};
  FillNvsDefaults(inputs, area);
  FillNvsFields(inputs, area);
  if (inputs.boardFeatures)
    nvs_.secondArea[SecondAreaBoardFeatures] = 1;
}

void AcpiConfig::InstallTables(const SetupCopies& setup) const {
  (void)InstallI2cDeviceSsdts(GetPcd(I2cDeviceList).ValueOr({}));
  (void)InstallStoredSsdt(GetPcd(StoredSsdtIdPcd).ValueOr(0));
  (void)ConfigureNhlt(setup, settings_.dspBlobs);
}

void AcpiConfig::Ps2AuxProbeAtReadyToBoot() {
  readyToBoot_.Close();
  nvs_.area[nvs_offset::Ps2MousePresent] = Succeeded(ProbePs2AuxDevice());
}

}  // namespace qyx::acpi_config
