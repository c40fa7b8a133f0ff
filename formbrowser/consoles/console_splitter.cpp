#include "formbrowser/consoles/console_splitter.h"

namespace qyx::browser {

void VirtualConsoleSplitter::SplitterSetup(const SplitterSettings& settings) {
  settings_ = settings;
  input_.Setup();
  text_.Setup();
  graphics_.Uga().Setup();
  graphics_.Setup();
}

void VirtualConsoleSplitter::SplitterSwitchIn() {
  SplitterMirrorModes();
  input_.SwitchIn();
  if (settings_.ugaSwitch)
    graphics_.Uga().SwitchIn();
  if (settings_.graphicsOutputSwitch)
    graphics_.SwitchIn();
  text_.SwitchIn();
  UpdateTableCrc(SystemTable().Hdr);
}

void VirtualConsoleSplitter::SplitterMirrorModes() {
  text_.MirrorMode();
  graphics_.Uga().MirrorMode();
  graphics_.MirrorMode();
}

void VirtualConsoleSplitter::SplitterTeardown() {
  input_.Teardown();
  text_.Teardown();
  graphics_.Uga().Teardown();
  graphics_.Teardown();
  UpdateTableCrc(SystemTable().Hdr);
}

void VirtualConsoleSplitter::SplitterAddDevice(EFI_HANDLE handle) {
  input_.AddDevice(handle);

  // Only the first device of a kind is mirrored, so a later one changes no mode.
  const auto add = [handle](auto& fanOut) {
    const bool first = fanOut.Devices().empty();
    const bool added = fanOut.AddDevice(handle);
    if (added && first)
      fanOut.MirrorMode();
    return added;
  };
  if (add(text_) && !add(graphics_) && settings_.ugaConsume)
    add(graphics_.Uga());
}

void VirtualConsoleSplitter::SplitterRemoveDevice(EFI_HANDLE handle) {
  input_.RemoveDevice(handle);
  text_.RemoveDevice(handle);
  graphics_.RemoveDevice(handle);
  graphics_.Uga().RemoveDevice(handle);
  SplitterMirrorModes();
}

}  // namespace qyx::browser
