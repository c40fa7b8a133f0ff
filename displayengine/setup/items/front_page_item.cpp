#include "displayengine/setup/items/front_page_item.h"

#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/image_effects.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

// What the padding and the texts take from a tile.
constexpr Size RoomAroundImage{40, 95};
constexpr Color FocusOutlineColor = 0xFFFF0000;

}  // namespace

constinit const ClassRecord FrontPageItem::Class =
    CreateClassRecord<FrontPageItem>(u"FrontPageItem", Control::Class);

void FrontPageItem::OnInitialize() {
  Control::OnInitialize();
  LoadMarkup(FrontPageTileMarkup, *this);
  LetPointerThrough(*this);
}

void FrontPageItem::SetStatement(const StatementDisplayRecord& statement) {
  image_ = statement.image != nullptr ? HoldImage(*statement.image).ValueOr(nullptr) : nullptr;
  Part{*this, u"FrontPageImage"}.SetImage(image_);
  Part{*this, u"menu_prompt"}.SetText(statement.prompt);
  Part{*this, u"menu_help"}.SetText(statement.help);
}

void FrontPageItem::SetControlRect(const Rect& rect) {
  LayoutFrontPageItem(rect);
  Control::SetControlRect(rect);
}

void FrontPageItem::LayoutFrontPageItem(const Rect& rect) {
  if (image_ == nullptr)
    return;
  const int32_t innerWidth = rect.Width() - RoomAroundImage.width;
  const int32_t side = std::min(innerWidth / 2, rect.Height() - RoomAroundImage.height);
  Part{*this, u"FrontPageImage"}.SetWidth(side);
  Part{*this, u"ImageLayout"}.SetHeight(side);
  Part{*this, u"ImageLayoutLeft"}.SetWidth((innerWidth - side) / 2);
}

void FrontPageItem::SetControlState(uint32_t add, uint32_t remove) {
  const bool wasHot = HasState(ControlState::Hot);
  Control::SetControlState(add, remove);
  if (HasState(ControlState::Hot) != wasHot)
    SetFrontPageHot(!wasHot);
  Part{*this, u"HotBkg"}.SetVisible(HasState(ControlState::Selected));
}

// Under the pointer a tile takes the colour of its image. Only the frame of the tile shows it:
// the image and the texts keep a backdrop of their own, so that they stay readable on any colour.
void FrontPageItem::SetFrontPageHot(bool hot) {
  const std::optional<Color> color =
      hot && image_ != nullptr ? FirstVisibleColor(*image_) : std::nullopt;
  // A tile without a colour is cleared to "0x0".
  const ColorText opaque{color.value_or(0) | AlphaMask};
  Part{*this, u"ItemLayout"}.Set(u"background-color", color ? StringView{opaque} : u"0x0");
}

void FrontPageItem::PaintLayer(Layer layer, const Rect& dirty) {
  Control::PaintLayer(layer, dirty);
  // The focus must show also when the markup has no backdrop for it.
  if (layer != Layer::Compose || !HasState(ControlState::Focused) || FindChild(u"HotBkg"))
    return;
  WindowManagerProtocol& windows = WindowManager();
  DeviceContext* context = GetPaintManager().drawingContext;
  const Rect rect = PaintRect();
  windows.SelectObject(context, windows.GetStockObject(StockObject::ContextPen));
  windows.SelectObject(context, windows.GetStockObject(StockObject::HollowBrush));
  windows.SetDCPenColor(context, FocusOutlineColor);
  windows.Rectangle(context, rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace qyx::canvas
