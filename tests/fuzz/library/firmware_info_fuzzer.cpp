// The input is the firmware information region.
#include "library/firmware_info/firmware_info.h"
#include "tests/support/test_bed.h"

using namespace qyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::TestBed bed;
  for (uint32_t item = 0; item <= std::to_underlying(FirmwareInfoItem::ReleaseDate); ++item) {
    const auto text = ParseFirmwareInfoString({data, size}, FirmwareInfoItem{item});
    VERIFY(text ? text->size() < size : text.Status() == EFI_NOT_FOUND);
  }
  return 0;
}
