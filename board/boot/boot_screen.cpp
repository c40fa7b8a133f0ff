#include "board/boot/boot_screen.h"

#include "board/backend/log.h"
#include "include/badging.h"
#include "library/image_decoding/image_decoding.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::board {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;
using ScreenSize = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

struct Logo {
  DecodedImage image;
  size_t x = 0;
  size_t y = 0;
};

Result<EFI_GRAPHICS_OUTPUT_PROTOCOL*> ConsoleScreen() {
  return HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(SystemTable().ConsoleOutHandle);
}

size_t Centered(size_t length, size_t room) { return (room - std::min(length, room)) / 2; }

// The next one of the type that can be decoded. Decoding adds its time stamp ticks to `decoding`.
Result<Logo> NextLogo(BadgingProtocol& badging, uint32_t& instance, LogoType type,
                      const ScreenSize& screen, uint64_t& decoding) {
  Logo logo;
  LogoAttribute attribute{};
  while (logo.image.pixels.empty()) {
    ImageFormat format{};
    uint8_t* file = nullptr;
    size_t size = 0;
    TRY(badging.GetImage(&badging, &instance, &type, &format, &file, &size, &attribute, &logo.x,
                         &logo.y));
    const uint64_t start = ReadTsc();
    logo.image = DecodeImage(format, Bytes::Adopt(file, size)).ValueOr({});
    decoding += ReadTsc() - start;
  }

  if (attribute == LogoAttribute::Center) {
    logo.x = Centered(logo.image.width, screen.HorizontalResolution);
    logo.y = Centered(logo.image.height, screen.VerticalResolution);
  } else if (uint64_t x, y; badging.GetPosition(&badging, type, screen.HorizontalResolution,
                                                screen.VerticalResolution, &x, &y)) {
    logo.x = x;
    logo.y = y;
  }
  return logo;
}

// What does not fit is cut off.
EFI_STATUS Draw(EFI_GRAPHICS_OUTPUT_PROTOCOL& screen, Logo& logo) {
  const ScreenSize& size = *screen.Mode->Info;
  if (logo.x >= size.HorizontalResolution || logo.y >= size.VerticalResolution)
    return EFI_SUCCESS;
  return screen.Blt(&screen, logo.image.pixels.data(), EfiBltBufferToVideo, 0, 0, logo.x, logo.y,
                    std::min(logo.image.width, size.HorizontalResolution - logo.x),
                    std::min(logo.image.height, size.VerticalResolution - logo.y),
                    logo.image.width * sizeof(Pixel));
}

EFI_STATUS DrawText(const String& text, size_t x, size_t y, uint32_t foreground,
                    uint32_t background) {
  auto* screen = TRY(ConsoleScreen());
  const auto* font = TRY(LocateProtocol<EFI_HII_FONT_PROTOCOL>());
  const EFI_FONT_DISPLAY_INFO style{
      .ForegroundColor = std::bit_cast<Pixel>(foreground),
      .BackgroundColor = std::bit_cast<Pixel>(background),
      .FontInfoMask = EFI_FONT_INFO_SYS_FONT | EFI_FONT_INFO_SYS_SIZE | EFI_FONT_INFO_SYS_STYLE,
      .FontInfo = {}};
  EFI_IMAGE_OUTPUT output{.Width = static_cast<uint16_t>(screen->Mode->Info->HorizontalResolution),
                          .Height = static_cast<uint16_t>(screen->Mode->Info->VerticalResolution),
                          .Image = {.Screen = screen}};
  EFI_IMAGE_OUTPUT* target = &output;
  return font->StringToImage(font, EFI_HII_DIRECT_TO_SCREEN | EFI_HII_OUT_FLAG_CLIP, text.CString(),
                             &style, &target, x, y, nullptr, nullptr, nullptr);
}

}  // namespace

EFI_STATUS DrawBootLogos() {
  auto* badging = TRY(LocateProtocol<BadgingProtocol>());
  auto* screen = TRY(ConsoleScreen());
  const ScreenSize& size = *screen->Mode->Info;

  Vector<Logo> logos;
  uint64_t decoding = 0;
  for (const LogoType type : {LogoType::Type0, LogoType::Main}) {
    uint32_t instance = 0;
    while (auto logo = NextLogo(*badging, instance, type, size, decoding))
      TRY(logos.Append(std::move(*logo)));
  }
  if (logos.empty())
    return EFI_NOT_FOUND;

  const uint64_t start = ReadTsc();
  Pixel black{};
  TRY(screen->Blt(screen, &black, EfiBltVideoFill, 0, 0, 0, 0, size.HorizontalResolution,
                  size.VerticalResolution, 0));
  for (Logo& logo : logos)
    TRY(Draw(*screen, logo));
  // On the laptop the decoders and the screen belong to other firmware, so the boot-time figures
  // count this apart from the drivers' own work of finding the logo.
  Log("Boot manager: the logos took %lu time stamp ticks to decode and %lu to draw", decoding,
      ReadTsc() - start);
  return EFI_SUCCESS;
}

EFI_STATUS DrawBootTexts(Selection selection) {
  auto* badging = TRY(LocateProtocol<BadgingProtocol>());
  size_t count = 0;
  TRY(badging->GetStringCount(badging, &count));
  for (size_t index = 0; index < count; ++index) {
    char16_t* text = nullptr;
    size_t x = 0;
    size_t y = 0;
    uint32_t foreground = 0;
    uint32_t background = 0;
    if (badging->GetString(badging, index, selection != Selection::None,
                           std::to_underlying(selection), &text, &x, &y, &foreground, &background))
      (void)DrawText(String::Adopt(text), x, y, foreground, background);
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::board
