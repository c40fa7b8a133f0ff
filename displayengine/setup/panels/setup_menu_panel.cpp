#include "displayengine/setup/panels/setup_menu_panel.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/browser/menu_entry.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/engine_strings.h"
#include "displayengine/setup/items/setup_menu_item.h"
#include "displayengine/setup/messages.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

// In the order of ProductLine.
constexpr StringView ProductLogos[] = {u"@Arbo", u"@Tolmark", u"@Brasel", u"@Pemrick"};

// An item's user data is the id of its page.
void SelectMenuPage(ListView& /*menu*/, Control& item, int32_t /*index*/) {
  if (CurrentPage() == nullptr)
    return;
  const auto pageId = static_cast<uint32_t>(item.UserData());
  if (const auto shown = FindMenuEntryOfPage(*CurrentPage()); shown && shown->pageId != pageId)
    SendSelectMenuEvent(pageId);
}

}  // namespace

constinit const ClassRecord QyxSetupMenuPanel::Class =
    CreateClassRecord<QyxSetupMenuPanel>(u"QyxSetupMenuPanel", ListView::Class);

void QyxSetupMenuPanel::OnInitialize() {
  ListView::OnInitialize();
  SetAttribute(u"background-color", ColorText{palette::Background});
  itemActivatedHook = selectionChangedHook = SelectMenuPage;
}

LResult QyxSetupMenuPanel::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  if (message != msg::RefreshPanels)
    return ListView::WindowProc(message, wParam, lParam);
  (void)FillSetupMenuPanel();
  return 0;
}

EFI_STATUS QyxSetupMenuPanel::FillSetupMenuPanel() {
  RemoveAll();
  const OwnedSetupMenu menu = TRY(GetSetupMenu());
  SetVisible(menu->pageCount != 1);
  if (menu->pageCount <= 1)
    return EFI_UNSUPPORTED;

  AddDecoration(MenuHeaderMarkup);
  const PageRecord shown = FindMenuEntryOfPage(*CurrentPage()).ValueOr({});
  for (const PageRecord& page : PagesOf(*menu)) {
    auto* item = AppendControl<SetupMenuItem>(*this);
    if (item == nullptr)
      return EFI_OUT_OF_RESOURCES;
    item->SetPage(page);
    item->SetUserData(page.pageId);
    if (page.pageId == shown.pageId)
      SetSelection(ItemCount() - 1);
  }
  AddDecoration(MenuFooterMarkup);

  if (const Result<String> caption = EngineString(string_id::StartMenu))
    Part{*this, u"StartMenu"}.SetText(*caption);
  ShowBranding();
  return EFI_SUCCESS;
}

void QyxSetupMenuPanel::AddDecoration(Template markup) {
  if (Control* item = LoadMarkup(markup, *this))
    item->AddState(ControlState::DisabledItem);
}

void QyxSetupMenuPanel::ShowBranding() {
  ProductLine line = ProductLine::Unknown;
  bool colorLogo = true;
  if (BuildSettings().OemProductLineHook(line, colorLogo) != EFI_MEDIA_CHANGED ||
      line >= ProductLine::Unknown)
    return;
  const StringView logo = ProductLogos[std::to_underlying(line)];
  if (const EFI_IMAGE_INPUT* image = GetImageByName(logo)) {
    Part{*this, u"BrandingLogo"}
        .SetWidth(image->Width)
        .SetHeight(image->Height)
        .Set(u"background-image", logo);
  }
  if (!colorLogo)
    Part{*this, u"OrlendLogo"}.Set(u"background-image", u"@Orlend");
}

}  // namespace qyx::canvas
