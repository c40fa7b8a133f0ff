// The input is a loaded image.
#include "setuppointer/bridge/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qyx::pointer::HasVersionResource({data, size});
  return 0;
}
