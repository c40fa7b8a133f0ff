#include "tests/support/pictures/picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <stdexcept>

#include "library/graphics/rectangle.h"

namespace qyx::test {
namespace {

constexpr uint32_t Opaque = 0xFF000000;
constexpr int Channels = 3;

// Room for another version of a rasteriser to round differently; the eye sees no such step.
constexpr int Tolerance = 4;

bool LookAlike(uint32_t a, uint32_t b) {
  for (const int shift : {0, 8, 16}) {
    if (std::abs(static_cast<uint8_t>(a >> shift) - static_cast<uint8_t>(b >> shift)) > Tolerance)
      return false;
  }
  return true;
}

Rect BoundsWhere(Size size, auto&& predicate) {
  Rect bounds{};
  for (int32_t y = 0; y < size.height; ++y) {
    for (int32_t x = 0; x < size.width; ++x) {
      if (predicate(x, y))
        UnionRect(bounds, bounds, {x, y, x + 1, y + 1});
    }
  }
  return bounds;
}

std::string Difference(const Picture& actual, const std::optional<Picture>& expected) {
  if (!expected)
    return "is missing";
  if (expected->GetSize() != actual.GetSize())
    return "is " + testing::PrintToString(*expected) + ", not " + testing::PrintToString(actual);
  const Rect bounds = BoundsWhere(actual.GetSize(), [&](int32_t x, int32_t y) {
    return !LookAlike(actual.At(x, y), expected->At(x, y));
  });
  if (IsRectEmpty(bounds))
    return "";
  return (testing::Message() << "differs in " << bounds.Width() << " x " << bounds.Height()
                             << " pixels at " << bounds.left << ", " << bounds.top)
      .GetString();
}

}  // namespace

Picture Picture::Of(std::span<const EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels, Size size) {
  return Of({reinterpret_cast<const uint32_t*>(pixels.data()), pixels.size()}, size);
}

Picture Picture::Of(std::span<const uint32_t> colors, Size size) {
  if (colors.size() != static_cast<size_t>(size.width) * size.height)
    throw std::invalid_argument("the pixels do not make a picture of that size");
  Picture picture;
  picture.size_ = size;
  picture.colors_.assign(colors.begin(), colors.end());
  for (uint32_t& color : picture.colors_)
    color |= Opaque;
  return picture;
}

std::optional<Picture> Picture::Load(const std::filesystem::path& file) {
  Picture picture;
  Size& size = picture.size_;
  stbi_uc* bytes = stbi_load(file.c_str(), &size.width, &size.height, nullptr, Channels);
  if (bytes == nullptr)
    return std::nullopt;
  picture.colors_.resize(static_cast<size_t>(size.width) * size.height);
  for (const stbi_uc* rgb = bytes; uint32_t& color : picture.colors_) {
    color = Opaque | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    rgb += Channels;
  }
  stbi_image_free(bytes);
  return picture;
}

uint32_t Picture::At(int32_t x, int32_t y) const {
  if (!PtInRect(RectAt({}, size_), {x, y}))
    throw std::out_of_range("the point lies outside the picture");
  return colors_[static_cast<size_t>(y) * size_.width + x];
}

Picture Picture::Cropped(const Rect& rect) const {
  Picture part;
  part.size_ = {rect.Width(), rect.Height()};
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x)
      part.colors_.push_back(At(x, y));
  }
  return part;
}

Rect Picture::BoundsOfAllBut(uint32_t background) const {
  return BoundsWhere(size_, [&](int32_t x, int32_t y) { return At(x, y) != background; });
}

std::filesystem::path Picture::Save(const std::string& name) const {
  std::vector<uint8_t> bytes;
  bytes.reserve(colors_.size() * Channels);
  for (const uint32_t color : colors_) {
    for (const int shift : {16, 8, 0})
      bytes.push_back(static_cast<uint8_t>(color >> shift));
  }
  const auto file = std::filesystem::path{QYX_PICTURE_FOLDER} / (name + ".png");
  std::filesystem::create_directories(file.parent_path());
  if (!stbi_write_png(file.c_str(), size_.width, size_.height, Channels, bytes.data(), 0))
    throw std::runtime_error("cannot write " + file.string());
  return file;
}

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << "a picture of " << picture.GetSize().width << " x " << picture.GetSize().height;
}

testing::AssertionResult MatchesReference(const Picture& picture,
                                          const std::filesystem::path& reference) {
  const std::string difference = Difference(picture, Picture::Load(reference));
  if (difference.empty())
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << reference.string() << ' ' << difference << "; the test saw "
                                     << picture.Save(reference.stem()).string();
}

}  // namespace qyx::test
