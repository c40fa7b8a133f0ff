// The build settings of SetupCanvasDxe. The years that a date may have are in values/date_time.h.
#pragma once

#include <array>

#include "platform/uefi/base.h"

namespace qyx::canvas {

struct Resolution {
  uint32_t width;
  uint32_t height;

  constexpr bool operator==(const Resolution&) const = default;
};

struct ResolutionRecord {
  Resolution native;
  Resolution design;
};

inline constexpr Resolution SafeResolution{800, 600};
// As the design resolution of `Settings::engineResolution`: look in `Settings::resolutionTable`.
inline constexpr Resolution ResolutionFromTable{0xFFFF, 0xFFFF};

struct EngineResolutionRow {
  EFI_GUID engineId;  // Zero ends the table.
  Resolution resolution;
};

enum class ProductLine : uint32_t { Arbo = 0, Tolmark = 1, Brasel = 2, Pemrick = 3, Unknown = 4 };

struct Settings {
  // Whether the engine has a string package, and so its own two texts in the platform's language.
  bool engineStringPackage = true;
  // One theme colour for all pages, in place of that of each page's image.
  bool menuStyleFixed = false;
  // The keys of developer/developer_keys.h.
  bool developerKeys = false;

  // The size that layouts are made for. On a larger screen the panels are centred.
  Resolution design{1920, 1080};
  // Tried when neither the engine's resolution nor one close to it can be set.
  Resolution fallbackMode{1024, 768};
  // What the engine asks for unless OemGetDisplayResolution knows better.
  ResolutionRecord engineResolution{SafeResolution, SafeResolution};
  std::array<EngineResolutionRow, 5> resolutionTable{};
  // Whether PanelRotatedFlag swaps width and height.
  bool panelRotationSupport = false;

  // Chooses the logos of the setup menu, by answering EFI_MEDIA_CHANGED.
  EFI_STATUS (*OemProductLineHook)(ProductLine& line, bool& colorLogo) = [](ProductLine&, bool&) {
    return EFI_UNSUPPORTED;
  };
  // Is told when a password dialog has opened, and when it closes.
  EFI_STATUS (*OemTextInputDialogHook)(bool opening) = [](bool) { return EFI_UNSUPPORTED; };
};

}  // namespace qyx::canvas
