#include "displayengine/toolkit/drawing/theme.h"

#include "displayengine/browser/menu_entry.h"
#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/drawing/drawing_state.h"
#include "displayengine/toolkit/markup/number_parsing.h"
#include "include/browser_service.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

constexpr Color FixedMenuColor = 0xFF89E52C;
// For pages without an image.
constexpr Color PlainMenuColor = 0xFF834EAD;
constexpr Color PlainMenuLightColor = 0xFF9D72C0;

Result<PageRecord> CurrentMenuEntry() {
  const auto* browser = TRY(LocateProtocol<BrowserServiceProtocol>());
  if (browser->currentPage == nullptr)
    return EFI_NOT_READY;
  return FindMenuEntryOfPage(*browser->currentPage);
}

Result<const EFI_IMAGE_INPUT*> HoldPageImage() {
  const PageRecord entry = TRY(CurrentMenuEntry());
  if (entry.image == nullptr)
    return nullptr;
  return HoldImage(*entry.image);
}

Hsv Lightened(Hsv hsv) {
  return {static_cast<uint16_t>((hsv.hue + 360 - 5) % 360),
          static_cast<uint8_t>(std::max(hsv.saturation - 3, 0)),
          static_cast<uint8_t>(std::min(hsv.value + 27, 100))};
}

}  // namespace

void SetMenuStyleFixed(bool fixed) { Drawing().menuStyleFixed = fixed; }

bool MenuStyleFixed() { return Drawing().menuStyleFixed; }

Color ParseColor(StringView text) {
  while (!text.empty() && text.front() <= u' ')
    text.remove_prefix(1);
  if (text.starts_with(u'#'))
    text.remove_prefix(1);
  if (text == u"@menucolor"sv)
    return MenuColor();
  if (text == u"@menulightcolor"sv)
    return MenuLightColor();
  return static_cast<Color>(ParseUnsigned(text, 16).ValueOr(0));
}

Color MenuColor() {
  if (MenuStyleFixed())
    return FixedMenuColor;
  const Hsv page = PageImageHsv();
  return page.IsZero() ? PlainMenuColor : HsvToRgb(page);
}

Color MenuLightColor() {
  if (MenuStyleFixed())
    return FixedMenuColor;
  const Hsv page = PageImageHsv();
  return page.IsZero() ? PlainMenuLightColor : HsvToRgb(Lightened(page));
}

Hsv PageImageHsv() {
  const EFI_IMAGE_INPUT* image = CurrentPageImage();
  if (image == nullptr)
    return {};
  return RgbToHsv(FirstVisibleColor(*image).value_or(ColorOf(image->Bitmap[0])));
}

void MenuHsvAdjust(Control* control) {
  const Hsv menu = RgbToHsv(MenuColor());
  if (control != nullptr && !menu.IsZero())
    control->SetHsvAdjustment(menu - PageImageHsv());
}

const EFI_IMAGE_INPUT* CurrentPageImage() {
  DrawingState& state = Drawing();
  if (state.pageImageChanged) {
    const auto image = HoldPageImage();
    state.pageImage = image.ValueOr(nullptr);
    state.pageImageChanged = Failed(image);
  }
  return state.pageImage;
}

void MarkPageImageChanged() { Drawing().pageImageChanged = true; }

const char16_t* CurrentPageTitle() { return CurrentMenuEntry().ValueOr({}).title; }

}  // namespace qyx::canvas
