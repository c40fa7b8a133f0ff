#include "setuppointer/keyboard/painter.h"

#include <algorithm>

#include "setuppointer/pointer_images.h"

namespace qyx::pointer {
namespace {

constexpr int32_t NineGridMargin = 5;

}  // namespace

KeyboardPainter::KeyboardPainter(EFI_HII_HANDLE package, LabelFont& font)
    : font_(font), background_(LoadImage(package, image_id::KeyboardBackground).ValueOr({})) {
  EFI_IMAGE_ID id = image_id::Key;
  for (auto& looks : faces_) {
    for (HiiImage& face : looks)
      face = LoadImage(package, id++).ValueOr({});
  }
}

void KeyboardPainter::DrawBackground(const Surface& target) const {
  std::fill_n(target.pixels, target.bounds.Width() * target.bounds.Height(), Pixel{});
  DrawNineGrid(target, target.bounds, background_, NineGridMargin);
}

void KeyboardPainter::DrawKey(const Surface& target, const Key& key, KeyLook look,
                              Modifiers modifiers, uint16_t fontSize) const {
  const HiiImage& face = faces_[std::to_underlying(key.style)][std::to_underlying(look)];
  DrawNineGrid(target, key.area, face, NineGridMargin);
  font_.Draw(target, key.area, LabelOf(key.code, modifiers).data(),
             fontSize != 0 ? fontSize : DefaultFontSize);
}

}  // namespace qyx::pointer
