// The input is the `OemDataBlock` in the flash. The fake refuses whatever would corrupt the table.
#include "board/defaults/flash_layout.h"
#include "board/tables/platform_tables.h"
#include "tables/smbios_oem_data/smbios_oem_data.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_smbios.h"

using namespace qyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::TestBed bed;
  test::FakeSmbios smbios;
  test::LoadBoardDefaults(bed);
  bed.devices.flash.cells.Load(board::Flash::OffsetOf(board::flash_layout::OemData.base),
                               {data, std::min(size, sizeof(OemDataBlock))});
  const smbios_oem::Settings settings{.platformType =
                                          size % 2 == 0 ? uint16_t{139} : uint16_t{135}};

  VERIFY(Succeeded(bed.LoadDxe(StartOnce<board::PlatformTables>)));
  VERIFY(Succeeded(bed.LoadDxe([&] { return StartOnce<smbios_oem::SmbiosOemData>(settings); })));
  bed.events.SignalGroup(EFI_EVENT_GROUP_END_OF_DXE);
  VERIFY(smbios.OfType(EFI_SMBIOS_TYPE_SYSTEM_INFORMATION).at(0).strings.size() == 6);
  return 0;
}
