// What the engine reads from the layout package: a form set's layout, and the places of its panels.
#pragma once

#include "include/geometry.h"
#include "include/layout_records.h"
#include "platform/runtime/result.h"

namespace qyx::canvas {

// The layout with this id that names the engine.
Result<const LayoutRecord*> FindLayout(uint32_t layoutId, const EFI_GUID& engineId);

// The id in the form set's own opcode, or else in its property "layout". The zero GUID stands for
// all other form sets.
Result<uint32_t> GetLayoutId(const EFI_GUID& formSetGuid);

// Null when the layout has no such panel.
const PanelRecord* FindPanel(const LayoutRecord& layout, uint32_t panelId);

Rect GetPanelRect(const PanelRecord& panel, const Rect& parent);
bool PanelVisible(const PanelRecord& panel);

}  // namespace qyx::canvas
