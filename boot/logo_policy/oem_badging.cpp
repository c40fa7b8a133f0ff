// The default OEM badging service: one logo, which the panel's native resolution chooses.
#include "boot/logo_policy/settings.h"
#include "include/boot_manager.h"
#include "include/setup_variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::logo {
namespace {

constexpr ResolutionLogoEntry BuiltInPanels[] = {
    {1920, 1080, "156a8ffe-62db-4ff3-82ad-2ebd8a3e3df7"_guid},
    {2560, 1600, "df26f739-13e3-4e45-8019-5a3c2083069d"_guid},
};

struct Resolution {
  uint32_t width;
  uint32_t height;
};

// One direction of a detailed timing descriptor (VESA E-EDID 1.4).
struct EdidAxis {
  uint8_t activeLow;
  uint8_t blankingLow;
  uint8_t highNibbles;  // That of the active pixels is the upper one.

  uint32_t ActivePixels() const { return (highNibbles >> 4) << 8 | activeLow; }
};

Result<Resolution> NativeResolution() {
  constexpr size_t HorizontalOffset = 56;
  constexpr size_t VerticalOffset = 59;
  const auto* panel = TRY(LocateProtocol<EFI_EDID_DISCOVERED_PROTOCOL>());
  if (panel->Edid == nullptr)
    return EFI_NOT_FOUND;
  const ByteSpan edid{panel->Edid, panel->SizeOfEdid};
  return Resolution{TRY(ReadAt<EdidAxis>(edid, HorizontalOffset)).ActivePixels(),
                    TRY(ReadAt<EdidAxis>(edid, VerticalOffset)).ActivePixels()};
}

Result<EFI_GUID> OverridingFile() {
  if (!TRY(GetPcd(LogoOverridePcd)))
    return EFI_NOT_FOUND;
  return ReadAt<EFI_GUID>(TRY(GetPcd(LogoOverrideFilePcd)));
}

bool IsLegacySwitchUnderWay() {
  const Bytes setup = ReadVariable(SetupVariable).ValueOr({});
  const auto isSet = [&](SetupField<uint8_t> field) { return field.In(setup).ValueOr(0) == 1; };
  return (isSet(SetupFields.legacySwitchFirst) && isSet(SetupFields.legacySwitchSecond)) ||
         ReadVariableAs<uint8_t>(IsLegacyToEfiVariable).ValueOr(0) == 1;
}

class OemLogo {
 public:
  explicit OemLogo(const Settings& settings) : oemPanelTable_(settings.OemPanelTable) {}

  EFI_STATUS Start() {
    entry_.file = OverridingFile().ValueOr(entry_.file);
    overrideOption_ = GetPcd(LogoOverrideOptionPcd).ValueOr(false);
    TRY(WaypointLibConstructor());
    return beforeBoot_.Register(BeforeBootWaypoint, WaypointPriority::Medium,
                                [this](WaypointData&) { aboutToBoot_ = true; });
  }

  std::span<const LogoEntry> Table() const { return {&entry_, 1}; }

 private:
  // A panel that the table lacks keeps the file that was chosen last.
  BOOLEAN SelectLogoByPanelResolution() {
    if (LogoHiddenForLegacySwitch())
      return false;
    const auto native = NativeResolution();
    if (!native || GetPcd(LogoOverridePcd).ValueOr(false))
      return true;
    for (const ResolutionLogoEntry& panel : Panels()) {
      if (panel.width == native->width && panel.height == native->height) {
        entry_.file = panel.file;
        break;
      }
    }
    return true;
  }

  bool LogoHiddenForLegacySwitch() const {
    if (!IsProtocolInstalled(BootManagerProtocol::Guid))
      return true;
    return !aboutToBoot_ && !GetPcd(CustomLogoPcd).ValueOr(false) && IsLegacySwitchUnderWay();
  }

  PanelTable Panels() const {
    PanelTable table;
    return oemPanelTable_(table) == EFI_MEDIA_CHANGED ? table : BuiltInPanels;
  }

  decltype(Settings::OemPanelTable) oemPanelTable_;
  LogoEntry entry_{.file = BuiltInPanels[0].file,
                   .format = ImageFormat::Tga,
                   .attribute = LogoAttribute::Center,
                   .x = 0,
                   .y = 0,
                   .condition = StateThunk<&OemLogo::SelectLogoByPanelResolution>,
                   .type = LogoType::Main};
  bool overrideOption_ = false;  // Nothing in this build acts on it.
  bool aboutToBoot_ = false;
  WaypointHook beforeBoot_;
};

}  // namespace

EFI_STATUS OemSvcUpdateBadging(const Settings& settings, BadgingTables& tables) {
  TRY(StartOnce<OemLogo>(settings));
  tables.logos = ImageState<OemLogo>().Table();
  tables.firstScreenStrings = {};
  tables.afterSelectionStrings = {};
  return EFI_UNSUPPORTED;
}

}  // namespace qyx::logo
