// The input is what a form set holds behind its varstores.
#include "tests/fuzz/formbrowser_model/fuzzed_forms.h"

using namespace qyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::FuzzedForms fuzzed;
  const size_t start = fuzzed.bed.memory.AllocationCount();
  fuzzed.Exercise(fuzzed.FormSetOf(forms::ifr::Ifr{forms::Fragment::Of(ByteSpan{data, size})}));
  fuzzed.CheckForLeaks(start);
  return 0;
}
