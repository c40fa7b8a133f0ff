#include "displayengine/setup/resolution.h"

#include "displayengine/setup/native_resolution.h"
#include "include/resolution_gate.h"
#include "library/firmware_info/setup_options.h"
#include "platform/runtime/hob.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

ResolutionRecord Rotated(const ResolutionRecord& record) {
  return {{record.native.height, record.native.width}, {record.design.height, record.design.width}};
}

}  // namespace

Resolution ResolutionPolicy::GetEngineResolution(const EFI_GUID& engineId) {
  ResolutionRecord copy = settings_.engineResolution;
  ResolutionRecord* record = &copy;
  (void)OemGetDisplayResolution(record);
  if (settings_.engineResolution.design != ResolutionFromTable)
    return record->design;

  for (const EngineResolutionRow& row : settings_.resolutionTable) {
    if (row.engineId == EFI_GUID{})
      break;
    if (row.engineId == engineId)
      return row.resolution;
  }
  return ResolutionFromTable;
}

EFI_STATUS ResolutionPolicy::OemGetDisplayResolution(ResolutionRecord*& record) {
  const bool knowsItsPanel = record != nullptr && record->native.width != SafeResolution.width &&
                             record->native.height != SafeResolution.height;
  if (!knowsItsPanel && !resolved_) {
    if (!IsProtocolInstalled(ResolutionGateProtocol::Guid)) {
      if (record == nullptr)
        record = PanelAsMounted();
      return EFI_UNSUPPORTED;
    }
    if (Failed(ResolvePanel(record)))
      return EFI_UNSUPPORTED;
  }

  if (record == nullptr) {
    record = PanelAsMounted();
    return EFI_MEDIA_CHANGED;
  }
  record->design = settings_.design;
  if (IsPanelRotated())
    *record = Rotated(*record);
  return EFI_MEDIA_CHANGED;
}

EFI_STATUS ResolutionPolicy::ResolvePanel(ResolutionRecord* record) {
  const bool native = TRY(UsesNativeResolution());
  if (GetBootMode() == BOOT_IN_RECOVERY_MODE || !native) {
    panel_.native = panel_.design;
  } else {
    const Result<Resolution> native = GetNativePanelResolution();
    panel_.native = native.ValueOr(SafeResolution);
    if (native && record != nullptr)
      record->native = *native;
  }
  resolved_ = true;
  return EFI_SUCCESS;
}

ResolutionRecord* ResolutionPolicy::PanelAsMounted() {
  rotatedPanel_ = Rotated(panel_);
  return IsPanelRotated() ? &rotatedPanel_ : &panel_;
}

bool ResolutionPolicy::IsPanelRotated() const {
  return settings_.panelRotationSupport && GetPcd(PanelRotatedFlag).ValueOr(false);
}

}  // namespace qyx::canvas
