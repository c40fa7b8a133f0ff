// The resolution that the engine asks of a display.
#pragma once

#include "displayengine/setup/settings.h"
#include "include/pcd_tokens.h"

namespace qyx::canvas {

// Set by the platform when the panel is built in sideways.
inline constexpr Pcd<bool> PanelRotatedFlag{SystemPcdTokenSpace, 0x20000068};

class ResolutionPolicy {
 public:
  explicit ResolutionPolicy(const Settings& settings)
      : settings_(settings), panel_{.design = settings.design} {}

  Resolution GetEngineResolution(const EFI_GUID& engineId);

  // Completes a record; null is replaced by the panel's. EFI_MEDIA_CHANGED when that was done,
  // EFI_UNSUPPORTED when the caller's defaults hold.
  EFI_STATUS OemGetDisplayResolution(ResolutionRecord*& record);

 private:
  EFI_STATUS ResolvePanel(ResolutionRecord* record);
  ResolutionRecord* PanelAsMounted();
  bool IsPanelRotated() const;

  const Settings& settings_;
  ResolutionRecord panel_;
  ResolutionRecord rotatedPanel_{};
  bool resolved_ = false;
};

}  // namespace qyx::canvas
