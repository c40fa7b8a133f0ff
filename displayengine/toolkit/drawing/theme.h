// Colour values in attributes, and the theme colours, which follow the current page's image.
#pragma once

#include <string_view>

#include "displayengine/toolkit/drawing/color.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::canvas {

class Control;

// The build setting that gives every page the same theme colour. Off until the driver sets it.
void SetMenuStyleFixed(bool fixed);
bool MenuStyleFixed();

// "0xAARRGGBB", "#AARRGGBB", "@menucolor" or "@menulightcolor". Anything else gives 0.
Color ParseColor(std::u16string_view text);

Color MenuColor();
Color MenuLightColor();

// The colour of the current page's image; all zero without one.
Hsv PageImageHsv();

// Sets the control's "hsvadjust" so that the page's image shows in the menu colour. Null is
// ignored.
void MenuHsvAdjust(Control* control);

// The image of the current page's menu entry, or null. It is a held image (see HoldImage), looked
// up again only after MarkPageImageChanged.
const EFI_IMAGE_INPUT* CurrentPageImage();
void MarkPageImageChanged();

// The title of the current page's menu entry, or null. It stays the browser's.
const char16_t* CurrentPageTitle();

}  // namespace qyx::canvas
