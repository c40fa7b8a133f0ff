#include "flashsmi/tool_interface/tool_interface.h"

EFI_STATUS qyx::ImageMain() {
  using namespace tool_interface;
  TRY(StartOnce<OemServices>());
  return StartOnce<ToolInterface>(Settings{}, ImageState<OemServices>());
}
