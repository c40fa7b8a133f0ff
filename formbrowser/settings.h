// The build settings of the form browser.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qyx::browser {

// Which of the waypoints of include/browser_waypoints.h are triggered.
struct WaypointSwitches {
  bool sendFormBefore = false;
  bool sendFormAfter = true;
  bool input = false;
  bool idle = false;
  bool idleEnd = false;
  bool statusPopup = false;
  bool passwordCheck = false;
  bool callbackBefore = false;
  bool callbackAfter = false;
  bool extractConfigBefore = false;
  bool extractConfigAfter = false;
  bool routeConfigBefore = false;
  bool routeConfigAfter = false;
};

struct SplitterSettings {
  // Whether the console splitter stands in for these protocols on the console-out handle.
  bool graphicsOutputSwitch = true;
  bool ugaSwitch = true;
  // Draws through UGA on a device without graphics output.
  bool ugaConsume = true;
};

struct BrowserSettings {
  // Reports a progress code when the user changes the date or resets the settings.
  bool rtcChangeStatusCode = false;
  // The platform's status-code reporting property: whether progress codes are passed on at all.
  // Without it the change above is not reported either.
  bool progressCodesEnabled = true;

  // Off: the dialogs of a text display, with padded titles, style codes and an "Ok" to press.
  bool dialogTitles = true;
  // Of a password entered through BrowserDialogProtocol.
  uint32_t minimumPasswordLength = 0;

  // What the extended CMOS must hold for the hidden setup pages to show. Unset, they never do.
  std::optional<std::array<uint8_t, 3>> hiddenPageCode;

  WaypointSwitches waypoints;
  SplitterSettings splitter;
};

inline constexpr BrowserSettings ShippedSettings{};

}  // namespace qyx::browser
