// The input is an `I2cDeviceList`.
#include "platform/uefi/acpi.h"
#include "tables/acpi_config/ssdts.h"
#include "tests/support/test_bed.h"

using namespace qyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::TestBed bed;
  EFI_ACPI_TABLE_PROTOCOL tables{.InstallAcpiTable = [](EFI_ACPI_TABLE_PROTOCOL*, const void* table,
                                                        size_t length, size_t*) EFIAPI {
    VERIFY(test::RecordAt<EFI_ACPI_DESCRIPTION_HEADER>(test::BlobAt(table, length)).Length ==
           length);
    return EFI_SUCCESS;
  }};
  bed.protocols.Install(tables);
  (void)acpi_config::InstallI2cDeviceSsdts({data, size});
  return 0;
}
