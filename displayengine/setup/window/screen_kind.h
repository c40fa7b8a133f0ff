// Which of its screens the engine shows for the browser's current page.
#pragma once

#include <cstdint>

namespace qyx::canvas {

enum class ScreenKind : uint8_t {
  DialogsOnly,  // There is no page.
  Setup,
  FrontPage,
  BootDeviceMenu,
  PavikMenu,
};

ScreenKind CurrentScreenKind();

// These two are a small frame in the middle of the screen.
constexpr bool IsCenteredMenu(ScreenKind kind) {
  return kind == ScreenKind::BootDeviceMenu || kind == ScreenKind::PavikMenu;
}

// False for a setup menu of exactly one page, and when there is no menu.
bool HasSeveralPages();

}  // namespace qyx::canvas
