// The build settings of the form browser.
#pragma once

namespace qyx::browser {

struct BrowserSettings {
  // Reports a progress code when the user changes the date or resets the settings.
  bool rtcChangeStatusCode = false;
};

inline constexpr BrowserSettings ShippedSettings{};

}  // namespace qyx::browser
