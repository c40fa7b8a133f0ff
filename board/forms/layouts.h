// Where the display engine's panels lie, and which hot keys the form sets have.
#pragma once

#include "board/forms/builder/layout.h"
#include "include/geometry.h"
#include "platform/runtime/event.h"

namespace qyx::forms {

inline constexpr Size DesignSize{1920, 1080};

// Its strings are those of setup.strings.
layout::Section BoardLayouts(Size screen = DesignSize);

// Publishes a layout package.
class LayoutProvider : public LayoutPackageProtocol {
 public:
  // The board's layouts, fitted to its first display.
  LayoutProvider() : LayoutProvider(BoardLayouts()) { fitsDisplay_ = true; }
  explicit LayoutProvider(const layout::Section& sections)
      : LayoutPackageProtocol{}, bytes_(layout::Package(sections)) {}

  EFI_STATUS Start();

 private:
  void FitDisplay();

  Fragment bytes_;
  bool fitsDisplay_ = false;
  Event displayArrival_;
};

}  // namespace qyx::forms
