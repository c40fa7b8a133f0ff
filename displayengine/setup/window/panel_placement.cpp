#include "displayengine/setup/window/panel_placement.h"

#include "displayengine/browser/menu_entry.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/window/layout_lookup.h"
#include "include/display_engine.h"
#include "include/form_set_classes.h"

namespace qyx::canvas {
namespace {

constexpr struct {
  StringView name;
  uint32_t id;  // In the layout package.
} PanelTable[] = {
    {panel_name::OwnerDraw, 2}, {panel_name::SetupMenu, 4}, {panel_name::FormTitle, 3},
    {panel_name::SetupPage, 5}, {panel_name::HelpText, 6},  {panel_name::HotKey, 7},
};

constexpr EFI_GUID AnyOtherFormSet{};
constexpr int32_t BarThickness = 4;
constexpr int32_t BarMargin = 70;

Result<const LayoutRecord*> ChooseLayout() {
  const EFI_GUID formSet = TRY(GetSetupMenu())->formSetGuid;
  Result<uint32_t> id = HasSeveralPages() ? GetLayoutId(SetupUtilityClassGuid) : EFI_NOT_FOUND;
  if (!id)
    id = GetLayoutId(formSet);
  if (id) {
    if (const auto layout = FindLayout(*id, EngineIdGuid))
      return layout;
  }
  return FindLayout(TRY(GetLayoutId(AnyOtherFormSet)), EngineIdGuid);
}

// What a screen larger than the design has to spare on each side.
Size CenteringMargins(Size screen) {
  const Resolution design = BuildSettings().design;
  return {std::max(screen.width - static_cast<int32_t>(design.width), 0) / 2,
          std::max(screen.height - static_cast<int32_t>(design.height), 0) / 2};
}

Rect PositionOf(const Part& part) {
  return part ? RectAt(part->Position(), {part->Width(), part->Height()}) : Rect{};
}

void PlaceBar(const Part& bar, const Rect& rect, bool visible) {
  if (bar.SetVisible(visible))
    bar->SetPosition(rect);
}

// One to the right of the menu, and one between the menu and the hot keys.
void PlaceBars(Control& mainWindow, ScreenKind kind) {
  const Rect menu = PositionOf({mainWindow, panel_name::SetupMenu});
  const Rect keys = PositionOf({mainWindow, panel_name::HotKey});
  const bool visible = kind != ScreenKind::FrontPage;
  PlaceBar({mainWindow, u"bluebar1"},
           {menu.right, menu.top, menu.right + BarThickness, menu.bottom}, visible);
  PlaceBar({mainWindow, u"bluebar2"},
           {keys.left + BarMargin, menu.bottom, keys.right - BarMargin, keys.top}, visible);
}

}  // namespace

EFI_STATUS PlacePanels(Control& mainWindow, ScreenKind kind) {
  const LayoutRecord& layout = *TRY(ChooseLayout());
  Part{mainWindow, u"FormHalo"}.Hide();

  const Size screen = ScreenSize();
  const Size margins = kind == ScreenKind::FrontPage ? Size{} : CenteringMargins(screen);
  for (const auto& [name, id] : PanelTable) {
    const PanelRecord* record = FindPanel(layout, id);
    const Rect rect = record != nullptr ? GetPanelRect(*record, RectAt({0, 0}, screen)) : Rect{};
    const Part panel{mainWindow, name};
    if (panel.SetVisible(record != nullptr && PanelVisible(*record))) {
      panel->SetPosition({rect.left + margins.width, rect.top + margins.height,
                          rect.right - margins.width, rect.bottom - margins.height});
    }
  }
  PlaceBars(mainWindow, kind);
  return EFI_SUCCESS;
}

}  // namespace qyx::canvas
