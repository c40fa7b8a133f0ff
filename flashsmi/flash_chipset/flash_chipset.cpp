#include "flashsmi/flash_chipset/flash_chipset.h"

#include "flashsmi/flash_chipset/legacy_region.h"
#include "flashsmi/flash_chipset/resets.h"
#include "flashsmi/flash_chipset/sata_port.h"
#include "include/pcd_tokens.h"
#include "include/tool_smi.h"
#include "library/chipset/chipset.h"
#include "library/chipset/cmos.h"
#include "library/firmware_info/update_progress.h"
#include "library/spi_flash/spi_flash.h"
#include "platform/runtime/protocol.h"

namespace qyx::flash_chipset {
namespace {

// For a flash that is mapped at `ConfiguredBiosWindow`.
constexpr std::array DefaultProtectTable = {
    ProtectRomRow{3, 0xFF592000, 0x56E000},
    ProtectRomRow{2, 0xFF430000, 0x2E000},
    ProtectRomRow{1, 0xFFC80000, 0x80000},
    ProtectRomRow{8, 0xFF45E000, 0x2000},
    ProtectRomRow{7, 0xFF460000, 0x30000},
    ProtectRomRow{0, 0xFFD60000, 0xC0000},
    ProtectRomRow::End(),
};

constexpr std::array DefaultPrivateTable = {
    PrivateRomRow{0xFF4D1000, 0x800},  PrivateRomRow{0xFF4D1800, 0x800},
    PrivateRomRow{0xFF42E000, 0x1000}, PrivateRomRow{0xFF42F000, 0x1000},
    PrivateRomRow{0xFF42C000, 0x2000}, PrivateRomRow::End(),
};

// The tools that leave it to the firmware to unlock the ME region.
constexpr std::array<uint8_t, 2> ToolTypesThatNeedUnlock = {1, 4};

constexpr uint32_t GlobalSmiEnable = Bit(0);

// In the extended CMOS.
constexpr uint8_t FlashMarkerIndex = 0x2D;
constexpr uint8_t BiosFlashedMarker = 0xE1;
constexpr uint8_t MeFlashedMarker = 0xF1;
constexpr uint8_t FlashRequestIndex = 0x58;
constexpr uint8_t FlashRequested = 0xCC;

auto Moved(auto table, uint32_t distance) {
  for (auto& row : table) {
    if (!row.IsEnd())
      row.address += distance;
  }
  return table;
}

template <EFI_STATUS Status, typename... Arguments>
EFI_STATUS EFIAPI Answer(Arguments...) {
  return Status;
}

uint8_t EFIAPI AfterFlashRead(EFI_STATUS status) { return static_cast<uint8_t>(status); }

}  // namespace

FlashChipset::FlashChipset(const Settings& settings)
    : settings_(settings),
      services_{.Size = std::min<uint32_t>(settings.tableSize, sizeof services_),
                .ChipsetServiceNop = Answer<EFI_SUCCESS>,
                .LegacyRegionAccess = LegacyRegionAccess,
                .ResetByType = ResetByType,
                .SataPortToggle = SataPortToggle,
                .CheckToolHeader = StateThunk<&FlashChipset::CheckToolHeader>,
                .GetProtectedRanges = StateThunk<&FlashChipset::GetProtectedRanges>,
                .BeforeFlashWrite = StateThunk<&FlashChipset::BeforeFlashWrite>,
                .AfterFlashWrite = StateThunk<&FlashChipset::AfterFlashWrite>,
                .BeforeFlashRead = StateThunk<&FlashChipset::BeforeFlashRead>,
                .AfterFlashRead = AfterFlashRead,
                .ToolTerminated = Answer<EFI_SUCCESS>,
                .NormalFlashDone = Answer<EFI_UNSUPPORTED>,
                .PartialFlashDone = Answer<EFI_SUCCESS>,
                .FlashComplete = StateThunk<&FlashChipset::FlashComplete>,
                .ShutdownSystem = ShutdownSystem,
                .RebootSystem = StateThunk<&FlashChipset::RebootSystem>,
                .CompleteWithoutAction = StateThunk<&FlashChipset::CompleteWithoutAction>,
                .FullReset = FullReset,
                .ShutdownAfterEcFlash = ShutdownSystem,
                .ExtDataQuery = ExtDataQuery,
                .ExtDataWrite = StateThunk<&FlashChipset::ExtDataWrite>,
                .ExtDataRead = Answer<EFI_UNSUPPORTED>} {
  const size_t kept = std::max(AlignDown(services_.Size, sizeof(void*)), sizeof(void*));
  std::ranges::fill(MutableBytesOf(services_).subspan(kept), 0);
}

EFI_STATUS FlashChipset::Start() {
  TRY(UpdateProgressLibConstructor());
  // It sets the token, which cannot be read later, inside an SMI.
  TRY(SpiLibConstructor());
  const uint32_t distance =
      GetPcd(FlashBasePcd).ValueOr(ConfiguredBiosWindow.base) - ConfiguredBiosWindow.base;
  protectTable_ = Moved(DefaultProtectTable, distance);
  privateTable_ = Moved(DefaultPrivateTable, distance);

  smram_ = TRY(SmramMap::Load());
  // Without its hand-off blocks there is no update area, and all else still works.
  (void)biosGuard_.InitBiosGuardArea();
  return InstallProtocol<FlashChipsetServicesProtocol>(services_);
}

void FlashChipset::CheckToolHeader(const VersionRecord* record, uint16_t* permission) {
  if (record == nullptr || permission == nullptr)
    return;
  *permission = record->signature == VersionRecord::ExpectedSignature ? ToolPermitted : 0;
  toolType_ = record->toolType;
}

EFI_STATUS FlashChipset::GetProtectedRanges(const ProtectRomRow** protectTable,
                                            const PrivateRomRow** privateTable) const {
  if (protectTable == nullptr || privateTable == nullptr)
    return EFI_INVALID_PARAMETER;
  *protectTable = protectTable_.data();
  *privateTable = privateTable_.data();
  return EFI_SUCCESS;
}

EFI_STATUS FlashChipset::BeforeFlashRead(size_t*, size_t*, void*) const {
  EnableFlashAccess();
  return EFI_SUCCESS;
}

EFI_STATUS FlashChipset::BeforeFlashWrite(const void*, size_t* size, size_t* address) {
  if (size == nullptr || address == nullptr)
    return EFI_INVALID_PARAMETER;
  savedSmiEnable_.reset();
  if (biosGuard_.ForbidsPlainWrites())
    return EFI_UNSUPPORTED;
  EnableFlashAccess();

  touchedMeRegion_ = touchedMeRegion_ || OverlapsMeRegion({*address, *size});
  if (!touchedMeRegion_)
    return EFI_SUCCESS;
  if (std::ranges::count(ToolTypesThatNeedUnlock, toolType_) != 0)
    TRY(meRegion_.Unlock());
  savedSmiEnable_ = SmiEnable.Read();
  SmiEnable.Write(*savedSmiEnable_ & ~GlobalSmiEnable);
  return EFI_SUCCESS;
}

uint8_t FlashChipset::AfterFlashWrite(EFI_STATUS status) {
  const auto outcome = static_cast<uint8_t>(status);
  const auto smiEnable = std::exchange(savedSmiEnable_, std::nullopt);
  if (!smiEnable)
    return outcome;
  SmiEnable.Write(*smiEnable);
  // In the ME region, the likely reason is that the ME still holds it.
  const bool failed = outcome == static_cast<uint8_t>(ToolStatus::ProgramFailed) ||
                      outcome == static_cast<uint8_t>(ToolStatus::EraseFailed);
  return failed ? static_cast<uint8_t>(ToolStatus::WriteProtected) : outcome;
}

void FlashChipset::EnableFlashAccess() const {
  const auto* flash = FindProtocol<FlashAccessProtocol>();
  if (flash == nullptr || *flash->AccessEnable != 0)
    return;
  if (settings_.oemFlashAccessHook != nullptr)
    settings_.oemFlashAccessHook(FlashAccessChange::Opening);
  *flash->AccessEnable = 1;
}

EFI_STATUS FlashChipset::FlashComplete(CompletionAction action) const {
  if (settings_.oemFlashAccessHook != nullptr)
    settings_.oemFlashAccessHook(FlashAccessChange::Closing);
  if (settings_.markBiosFlashInCmos && !touchedMeRegion_)
    CmosWrite8(ExtendedCmos, FlashMarkerIndex, BiosFlashedMarker);
  if (CmosRead8(ExtendedCmos, FlashRequestIndex) == FlashRequested)
    CmosWrite8(ExtendedCmos, FlashRequestIndex, 0);

  if (action == CompletionAction::ChipsetReboot)
    return RebootSystem();
  // A device's update is under way, which a reset would cut short.
  const bool skipsAction = action != CompletionAction::None && IsDevFwCapsuleUpdateSet();
  return skipsAction ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS FlashChipset::CompleteWithoutAction() {
  if (std::exchange(touchedMeRegion_, false))
    CmosWrite8(ExtendedCmos, FlashMarkerIndex, MeFlashedMarker);
  return EFI_SUCCESS;
}

EFI_STATUS FlashChipset::RebootSystem() const {
  Reboot(touchedMeRegion_ ? ResetScope::WithMe : ResetScope::Host);
  return EFI_SUCCESS;
}

EFI_STATUS FlashChipset::ExtDataWrite(ExtDataType type, uint32_t, size_t*, size_t*, uint8_t) const {
  return type == ExtDataType::BiosGuardPackage ? biosGuard_.BiosGuardUpdate() : EFI_UNSUPPORTED;
}

}  // namespace qyx::flash_chipset
