// While the browser holds the console devices the platform's splitter has none. This one stands in
// for it, so that the consoles of the system table go on working.
#pragma once

#include "formbrowser/consoles/graphics_splitter.h"
#include "formbrowser/consoles/input_splitter.h"
#include "formbrowser/consoles/text_splitter.h"
#include "formbrowser/settings.h"

namespace qyx::browser {

class VirtualConsoleSplitter : Pinned {
 public:
  void SplitterSetup(const SplitterSettings& settings);
  void SplitterSwitchIn();
  void SplitterMirrorModes();
  void SplitterTeardown();

  void SplitterAddDevice(EFI_HANDLE handle);
  void SplitterRemoveDevice(EFI_HANDLE handle);

 private:
  SplitterSettings settings_;
  InputSplitter input_;
  TextSplitter text_;
  GraphicsSplitter graphics_;
};

}  // namespace qyx::browser
