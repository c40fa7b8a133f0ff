#include "displayengine/setup/items/setup_menu_item.h"

#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {
namespace {

constexpr int32_t ItemHeight = 55;

}  // namespace

constinit const ClassRecord SetupMenuItem::Class =
    CreateClassRecord<SetupMenuItem>(u"SetupMenuItem", Control::Class);

void SetupMenuItem::OnInitialize() {
  Control::OnInitialize();
  SetHeight(ItemHeight);
  LoadMarkup(MenuEntryMarkup, *this);
  LetPointerThrough(*this);
}

void SetupMenuItem::SetPage(const PageRecord& page) {
  Part{*this, u"image"}.SetImage(page.image);
  Part{*this, u"text"}.SetText(page.title);
}

void SetupMenuItem::SetControlState(uint32_t add, uint32_t remove) {
  const bool wasSelected = HasState(ControlState::Selected);
  Control::SetControlState(add, remove);
  const bool selected = HasState(ControlState::Selected);
  if (selected == wasSelected)
    return;
  Part{*this, u"main"}.Set(u"background-color",
                           ColorText{selected ? palette::Highlight : palette::Background});
  Part{*this, u"image"}.Set(u"background-image-style", selected ? u"stretch|light" : u"stretch");
  Part{*this, u"text"}.Set(u"textcolor",
                           ColorText{selected ? palette::Inverted : palette::SecondaryText});
}

}  // namespace qyx::canvas
