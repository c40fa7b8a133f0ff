// The build settings and OEM services of LogoPolicyDxe.
#pragma once

#include <array>
#include <span>

#include "include/badging.h"

namespace qyx::logo {

// What the protocol hands out. The rows must last as long as the driver.
struct BadgingTables {
  std::span<const LogoEntry> logos;
  std::span<const LogoPosition> positions;
  std::span<const PostStringEntry> firstScreenStrings;
  std::span<const PostStringEntry> afterSelectionStrings;  // As many again for each selection.
};

// The logo for a panel of that native resolution.
struct ResolutionLogoEntry {
  uint32_t width;
  uint32_t height;
  EFI_GUID file;
};

using PanelTable = std::span<const ResolutionLogoEntry>;
using CertificateDigest = std::array<uint8_t, 32>;

// How a machine of the OEM is recognised, and what it then shows.
struct GateSettings {
  bool enabled = true;
  EFI_GUID firmwareClass = "12b99262-648c-4365-bafd-eb869fb7eb47"_guid;
  // The SHA-256 of the OEM's certificate. Until a product enters it, no certificate matches.
  CertificateDigest certificateDigest{};

  // The substitute stands for the main logo, at a position of its own. Otherwise it stands for the
  // logo of type 1, in the centre.
  bool substitutesMainLogo = true;
  EFI_GUID substituteFile = "771f77d1-13af-48bf-2584-773d389e33ca"_guid;
};

struct Settings;

// The default service: one logo that suits the panel, and no texts.
EFI_STATUS OemSvcUpdateBadging(const Settings& settings, BadgingTables& tables);

struct Settings {
  bool fourLineStrings = false;  // The default string tables have four lines rather than two.
  bool firstScreenText = false;  // The first screen has texts at the native resolution too.
  GateSettings gate;

  // Gets the default tables and may change them. After EFI_SUCCESS the driver installs nothing.
  EFI_STATUS (*OemBadging)(const Settings& settings, BadgingTables& tables) = OemSvcUpdateBadging;
  // Answers EFI_MEDIA_CHANGED when it has filled in its argument.
  EFI_STATUS (*OemPanelTable)(PanelTable& table) = [](PanelTable&) { return EFI_UNSUPPORTED; };
};

}  // namespace qyx::logo
