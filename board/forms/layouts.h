// Where the display engine's panels lie, and which hot keys the form sets have.
#pragma once

#include "board/forms/builder/layout.h"

namespace qyx::forms {

// Its strings are those of setup.strings.
layout::Section BoardLayouts();

// Publishes a layout package.
class LayoutProvider : public LayoutPackageProtocol {
 public:
  explicit LayoutProvider(const layout::Section& sections = BoardLayouts())
      : LayoutPackageProtocol{}, bytes_(layout::Package(sections)) {}

  EFI_STATUS Start();

 private:
  Fragment bytes_;
};

}  // namespace qyx::forms
