#include "displayengine/setup/window/main_window.h"

#include "displayengine/setup/engine_context.h"
#include "displayengine/setup/items/front_page_item.h"
#include "displayengine/setup/items/hot_key_item.h"
#include "displayengine/setup/items/setup_menu_item.h"
#include "displayengine/setup/items/setup_page_item.h"
#include "displayengine/setup/messages.h"
#include "displayengine/setup/panels/hot_key_panel.h"
#include "displayengine/setup/panels/owner_draw_panel.h"
#include "displayengine/setup/panels/setup_menu_panel.h"
#include "displayengine/setup/panels/setup_page_panel.h"
#include "displayengine/setup/panels/text_panels.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/setup/window/hot_key_actions.h"
#include "displayengine/setup/window/panel_placement.h"
#include "displayengine/toolkit/controls/switch.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

constexpr const ClassRecord* Classes[] = {
    &FrontPageItem::Class,     &SetupPageItem::Class,     &SetupMenuItem::Class,
    &HotkeyItem::Class,        &DisplayEngine::Class,     &QyxFormTitlePanel::Class,
    &QyxHotkeyPanel::Class,    &QyxHelpTextPanel::Class,  &QyxOwnerDrawPanel::Class,
    &QyxSetupMenuPanel::Class, &QyxSetupPagePanel::Class,
};

// In the order in which they get their messages.
constexpr StringView Panels[] = {panel_name::SetupMenu, panel_name::SetupPage,
                                 panel_name::FormTitle, panel_name::HelpText,
                                 panel_name::HotKey,    panel_name::OwnerDraw};

// The dialogs that edit a question open here, wherever the layout puts the help panel.
constexpr Rect HelpPanelRect{0, 0, 600, 500};

constexpr int32_t EscapeHotKeyId = 1;

Template MarkupOf(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::DialogsOnly:
      return DialogsOnlyScreenMarkup;
    case ScreenKind::BootDeviceMenu:
      return BootDeviceScreenMarkup;
    case ScreenKind::PavikMenu:
      return PavikScreenMarkup;
    default:
      return MainScreenMarkup;
  }
}

// Whether the two together make a rectangle.
bool ShareAnEdge(const Rect& a, const Rect& b) {
  const bool inOneRow = a.top == b.top && a.bottom == b.bottom;
  const bool inOneColumn = a.left == b.left && a.right == b.right;
  return (inOneRow && (a.right == b.left || b.right == a.left)) ||
         (inOneColumn && (a.bottom == b.top || b.bottom == a.top));
}

}  // namespace

constinit const ClassRecord DisplayEngine::Class =
    CreateClassRecord<DisplayEngine>(u"DisplayEngine", Frame::Class);

std::span<const ClassRecord* const> SetupClasses() { return Classes; }

void GiveEscapeTo(Window* window) {
  WindowManagerProtocol& windows = WindowManager();
  for (int32_t id = EscapeHotKeyId; windows.UnregisterHotKey(nullptr, id); ++id) {
  }
  windows.RegisterHotKey(window, EscapeHotKeyId, 0, key::Escape);
}

LResult DisplayEngine::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  switch (message) {
    case msg::HotKey:
      if (!IsDisabled() && KeyOfHotKey(lParam) == key::Escape)
        (void)DispatchHotkeyAction({.action = HotKeyAction::DiscardAndExit});
      return 0;
    case msg::ValueAccepted:
    case msg::Clicked:
      HandleItemClick(SenderOf(wParam));
      return 0;
    case msg::RefreshPanels:
      RefreshPanels();
      return 0;
    case msg::QuestionSelected:
      SendToPanels(message);
      return 0;
    case msg::StatementChanged:
      if (Control* page = FindControl(panel_name::SetupPage); page && CurrentPage() != nullptr)
        page->WindowProc(message, wParam, lParam);
      return 0;
    default:
      return Frame::WindowProc(message, wParam, lParam);
  }
}

void DisplayEngine::OnInitialize() {
  Frame::OnInitialize();
  SetFocusable(true);
  LoadScreen();
}

void DisplayEngine::LoadScreen() {
  const ScreenKind kind = CurrentScreenKind();
  if (std::exchange(kind_, kind) == kind)
    return;
  RemoveAll();
  LoadMarkup(MarkupOf(kind), *this);
  if (kind == ScreenKind::DialogsOnly)
    return;

  (void)PlacePanels(*this, kind);
  if (IsCenteredMenu(kind))
    CenterMenu();

  focusWasOnPage_ = false;
  for (const StringView name : {panel_name::SetupMenu, panel_name::SetupPage}) {
    if (Control* panel = FindControl(name)) {
      panel->stateHook = [this](Control& control, uint32_t add, uint32_t) {
        if ((add & ControlState::Focused) != 0)
          focusWasOnPage_ = control.Name() == panel_name::SetupPage;
      };
    }
  }
}

void DisplayEngine::CenterMenu() {
  // Without a size of its own the page takes the room that the frame leaves.
  Part{*this, panel_name::SetupPage}.Set(u"pos", u"0,0,0,0");
  ShowSelectionHint(*this);
  if (Control* frame = FindControl(u"DialogPage"))
    frame->SetPosition(CenteredIn(RectAt({0, 0}, ScreenSize()), {frame->Width(), frame->Height()}));
}

void DisplayEngine::OnFocusGained() {
  if (CurrentPage() == nullptr)
    return;
  Control* menu = FindControl(panel_name::SetupMenu);
  if (!focusWasOnPage_ && menu != nullptr && menu->IsEnabledVisible())
    menu->Focus();
  else if (Control* page = FindControl(panel_name::SetupPage))
    page->Focus();
}

void DisplayEngine::RefreshPanels() {
  if (CurrentPage() == nullptr)
    return;
  // A link may have led to a form set of another kind.
  LoadScreen();
  // The grid of the front page is made to fit its panel.
  if (kind_ == ScreenKind::FrontPage)
    UpdateLayout();
  SendToPanels(msg::RefreshPanels);
  PlaceContextBackground();
  RegisterEscHotKey();
  Focus();
}

void DisplayEngine::SendToPanels(MessageId message) {
  if (CurrentPage() == nullptr)
    return;
  for (const StringView name : Panels) {
    if (Control* panel = FindControl(name))
      panel->WindowProc(message, 0, 0);
  }
}

// For a markup that has a backdrop behind its panels. Ours have none.
void DisplayEngine::PlaceContextBackground() {
  Control* background = FindControl(u"ContextBkg");
  if (background == nullptr)
    return;
  Rect all{};
  for (const StringView name : Panels) {
    if (name != panel_name::OwnerDraw)
      UnionRect(all, all, GetPanelRectByName(name).ValueOr({}));
  }
  background->SetPosition(all);
}

void DisplayEngine::RegisterEscHotKey() { GiveEscapeTo(GetWindow()); }

void DisplayEngine::HandleItemClick(Control& item) {
  if (const auto* hotKey = item.As<HotkeyItem>()) {
    (void)DispatchHotkeyAction(hotKey->ClickedEntry());
  } else if (item.Name() == u"CheckBox") {
    if (const auto statement = GetStatement(static_cast<uint32_t>(item.UserData())))
      ToggleCheckBox(**statement);
  }
}

Result<Rect> DisplayEngine::GetPanelRectByName(StringView name) {
  if (name == panel_name::HelpText)
    return HelpPanelRect;
  const Control* panel = FindControl(name);
  if (panel == nullptr)
    return EFI_NOT_FOUND;
  UpdateLayout();
  return panel->ScreenRect();
}

Rect DisplayEngine::GetDialogArea() {
  Rect area = GetPanelRectByName(panel_name::SetupPage).ValueOr({});
  if (ShareAnEdge(area, HelpPanelRect))
    UnionRect(area, area, HelpPanelRect);
  return IsRectEmpty(area) ? ScreenRect() : area;
}

Control* DisplayEngine::SelectedPageItem() {
  UpdateLayout();
  const auto* page = FindChild<ListView>(panel_name::SetupPage);
  return page != nullptr ? page->SelectedItem() : nullptr;
}

}  // namespace qyx::canvas
