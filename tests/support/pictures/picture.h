// Pictures of a screen, and their comparison with reference PNG files.
//
//   EXPECT_PICTURE(Picture::Of(pixels, size).Cropped({0, 0, 200, 40}), "pressed_button");
//
// compares with pictures/pressed_button.png beside the test. When that is missing or differs, the
// test fails and saves what it saw in build/pictures/. Look at it, and copy it over if it is right.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "include/geometry.h"
#include "platform/uefi/graphics.h"

namespace qyx::test {

// Its colours are 0xFFRRGGBB: a screen has no alpha.
class Picture {
 public:
  static Picture Of(std::span<const EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels, Size size);
  static Picture Of(std::span<const uint32_t> colors, Size size);
  static std::optional<Picture> Load(const std::filesystem::path& file);

  Size GetSize() const { return size_; }
  uint32_t At(int32_t x, int32_t y) const;
  Picture Cropped(const Rect& rect) const;

  // The smallest rectangle around the pixels of any other colour; all zero when there are none.
  Rect BoundsOfAllBut(uint32_t background) const;

  // As build/pictures/<name>.png, which it answers.
  std::filesystem::path Save(const std::string& name) const;

  bool operator==(const Picture&) const = default;

 private:
  Size size_{};
  std::vector<uint32_t> colors_;
};

void PrintTo(const Picture& picture, std::ostream* out);

testing::AssertionResult MatchesReference(const Picture& picture,
                                          const std::filesystem::path& reference);

}  // namespace qyx::test

#define EXPECT_PICTURE(picture, name)        \
  EXPECT_TRUE(::qyx::test::MatchesReference( \
      picture, std::string{QYX_TEST_FOLDER "/pictures/"} + (name) + ".png"))
