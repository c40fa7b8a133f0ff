// While the browser holds the console devices the platform's splitter has none. This one stands in
// for it, so that the consoles of the system table go on working.
#pragma once

#include "formbrowser/consoles/input_splitter.h"
#include "formbrowser/consoles/output_splitter.h"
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
  TextOutputSplitter text_;
  GraphicsSplitter graphics_{uga_};
  UgaSplitter uga_{graphics_};
};

}  // namespace qyx::browser
