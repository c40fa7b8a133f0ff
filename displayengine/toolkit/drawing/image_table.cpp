#include "displayengine/toolkit/drawing/image_table.h"

#include "displayengine/artwork/engine_images.h"
#include "displayengine/toolkit/drawing/drawing_state.h"
#include "displayengine/toolkit/markup/number_parsing.h"
#include "library/graphics/image_alpha.h"
#include "platform/runtime/bits.h"
#include "platform/runtime/print.h"

namespace qyx::canvas {
namespace {

constexpr struct {
  StringView name;
  EFI_IMAGE_ID id;
} ImageTable[] = {
    {u"FormHalo", image_id::FormHalo},
    {u"MenuBackgroundNormal", image_id::MenuBackgroundNormal},
    {u"MenuBackgroundHot", image_id::MenuBackgroundHot},
    {u"HotkeyShowHelp", image_id::HotkeyShowHelp},
    {u"HotkeySelectItemUp", image_id::HotkeySelectItemUp},
    {u"HotkeySelectItemDown", image_id::HotkeySelectItemDown},
    {u"HotkeySelectMenuUp", image_id::HotkeySelectMenuUp},
    {u"HotkeySelectMenuDown", image_id::HotkeySelectMenuDown},
    {u"HotKeyModifyValueUp", image_id::HotKeyModifyValueUp},
    {u"HotKeyModifyValueDown", image_id::HotKeyModifyValueDown},
    {u"HotKeyLoadDefault", image_id::HotKeyLoadDefault},
    {u"HotKeySaveAndExit", image_id::HotKeySaveAndExit},
    {u"HotkeyEnter", image_id::HotkeyEnter},
    {u"HotKeyDiscardExit", image_id::HotKeyDiscardExit},
    {u"OwnerDrawMorvex", image_id::OwnerDrawMorvex},
    {u"OwnerDrawMorvexQyx", image_id::OwnerDrawMorvexQyx},
    {u"OwnerDrawSeparator", image_id::OwnerDrawSeparator},
    {u"OwnerDrawTemperature", image_id::OwnerDrawTemperature},
    {u"OwnerDrawTime", image_id::OwnerDrawTime},
    {u"DialogSeparator", image_id::DialogSeparator},
    {u"DialogButtonDown", image_id::DialogButtonDown},
    {u"DialogButtonUp", image_id::DialogButtonUp},
    {u"DialogSelectedIcon", image_id::DialogSelectedIcon},
    {u"DialogSortIcon", image_id::DialogSortIcon},
    {u"ScrollbarThumb", image_id::ScrollbarThumb},
    {u"ScrollbarBackground", image_id::ScrollbarBackground},
    {u"SetupMenuTextOpBkg", image_id::SetupMenuTextOpBkg},
    {u"FormTitleBkg", image_id::FormTitleBkg},
    {u"OptionBkg", image_id::OptionBkg},
    {u"OwnerDrawBkg", image_id::OwnerDrawBkg},
    {u"CheckBoxBkg", image_id::CheckBoxBkg},
    {u"CheckBoxBorder", image_id::CheckBoxBorder},
    {u"CheckBoxButton", image_id::CheckBoxButton},
    {u"SpTriangle", image_id::SpTriangle},
    {u"Bkg", image_id::Bkg},
    {u"DialogBkg", image_id::DialogBkg},
    {u"FtBorder", image_id::FtBorder},
    {u"HtBorder", image_id::HtBorder},
    {u"HtSepartor", image_id::HtSepartor},
    {u"SmBorder", image_id::SmBorder},
    {u"SpSelectedBkg", image_id::SpSelectedBkg},
    {u"Tolmark", image_id::Tolmark},
    {u"Brasel", image_id::Brasel},
    {u"Pemrick", image_id::Pemrick},
    {u"Arbo", image_id::Arbo},
    {u"Orlend", image_id::Orlend},
    {u"OrlendColor", image_id::OrlendColor},
    {u"K07Return", image_id::K07Return},
    {u"K07DropdownButton", image_id::K07DropdownButton},
    {u"K07DialogQuestion", image_id::K07DialogQuestion},
    {u"K07Success", image_id::K07Success},
    {u"K07Failed", image_id::K07Failed},
    {u"K07DialogButtonDown", image_id::K07DialogButtonDown},
    {u"K07DialogButtonUp", image_id::K07DialogButtonUp},
};
static_assert(CursorImageId == image_id::Cursor);

// An HII image is transparent or opaque, pixel by pixel. For smooth edges, a picture with the
// option `alpha` is packed together with a gray image of its alpha, whose id is greater by this
// much.
constexpr EFI_IMAGE_ID AlphaPlaneIdOffset = 0x100;

EFI_STATUS ApplyAlphaPlane(HiiImage& image, EFI_HII_HANDLE package, EFI_IMAGE_ID id) {
  const auto plane = GetHiiImage(package, id + AlphaPlaneIdOffset);
  if (!plane)
    return plane.Status() == EFI_NOT_FOUND ? EFI_SUCCESS : plane.Status();
  if (plane->Width != image.Width || plane->Height != image.Height)
    return EFI_COMPROMISED_DATA;
  const auto* gray = plane->Bitmap;
  for (auto& pixel : PixelsOf(image))
    pixel.Reserved = (gray++)->Green;
  return EFI_SUCCESS;
}

Result<HiiImage> LoadImage(EFI_IMAGE_ID id) {
  EFI_HII_HANDLE package = TRY(RegisterImagePackage());
  HiiImage image = TRY(GetHiiImage(package, id));
  TRY(FixImageAlpha(&image));
  TRY(ApplyAlphaPlane(image, package, id));
  return image;
}

const EFI_IMAGE_INPUT* FindNamedImage(StringView name) {
  for (const auto& row : ImageTable) {
    if (row.name != name)
      continue;
    HiiImage& cached = Drawing().namedImages[row.id];
    if (cached.Bitmap == nullptr)
      cached = LoadImage(row.id).ValueOr({});
    return cached.Bitmap != nullptr ? &cached : nullptr;
  }
  return nullptr;
}

const EFI_IMAGE_INPUT* FindHeldImage(uint64_t address) {
  for (const Owned<OwnedImage>& held : Drawing().heldImages) {
    if (AddressOf(&held->Record()) == address)
      return &held->Record();
  }
  return nullptr;
}

bool LookAlike(const EFI_IMAGE_INPUT& a, const EFI_IMAGE_INPUT& b) {
  return a.Width == b.Width && std::ranges::equal(PixelsOf(a), PixelsOf(b));
}

}  // namespace

Result<EFI_HII_HANDLE> RegisterImagePackage() {
  EFI_HII_HANDLE& package = Drawing().imagePackage;
  if (package == nullptr)
    package = TRY(AddHiiPackages(EnginePackageListGuid, nullptr, {EngineImages}));
  return package;
}

Result<EFI_IMAGE_INPUT> LoadEngineImage(EFI_IMAGE_ID id) { return TRY(LoadImage(id)).Release(); }

Result<const EFI_IMAGE_INPUT*> HoldImage(const EFI_IMAGE_INPUT& image) {
  if (FindHeldImage(AddressOf(&image)) != nullptr)
    return &image;

  OwnedImage copy = TRY(OwnedImage::CopyOf(image));
  // An image with an alpha channel of its own keeps it. An opaque HII image has none: its fourth
  // bytes are 0, and it would be invisible.
  if ((image.Flags & EFI_IMAGE_TRANSPARENT) || !FirstVisibleColor(image))
    TRY(FixImageAlpha(&copy.Record()));

  auto& heldImages = Drawing().heldImages;
  for (const Owned<OwnedImage>& held : heldImages) {
    if (LookAlike(held->Record(), copy.Record()))
      return &held->Record();
  }
  TRY(heldImages.Append(TRY(Make<OwnedImage>(std::move(copy)))));
  return &heldImages.back()->Record();
}

Result<String> ImageReference(const EFI_IMAGE_INPUT& image) {
  return Format(u"0x%p", AddressOf(TRY(HoldImage(image))));
}

const EFI_IMAGE_INPUT* GetImageByName(StringView reference) {
  if (reference.starts_with(u'@'))
    return FindNamedImage(reference.substr(1));
  return FindHeldImage(ParseUnsigned(reference, 16).ValueOr(0));
}

}  // namespace qyx::canvas
