// The input is a length byte, that much of the current load option, and then a capsule file. If
// that file starts with a capsule that is shorter, what follows it is a second file, which comes
// after the first in the directory.
#include "tests/support/board/board.h"
#include "tests/support/fake_file_system.h"
#include "tests/update/capsules.h"
#include "update/capsule_delivery/capsule_delivery.h"
#include "update/capsule_delivery/capsule_volume.h"

using namespace qyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input{{data, size}};
  const Result<ByteSpan> option = input.ReadBytes(input.Read<uint8_t>().ValueOr(0));
  if (!option || input.AtEnd())
    return 0;

  test::TestBed bed;
  test::StartBoardServices(bed);
  test::FakeFmp fmp{WINDOWS_UX_CAPSULE_GUID, test::DeviceGuid};
  fmp.Install();
  test::FakeFileSystem disk;
  EFI_DEVICE_PATH_PROTOCOL path[] = {{MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, {4, 0}}, EndNode};
  bed.protocols.Install(path[0], disk.handle);
  const ByteSpan files = input.Rest();
  const size_t first = ReadAt<EFI_CAPSULE_HEADER>(files).ValueOr({}).CapsuleImageSize;
  const bool split = first >= sizeof(EFI_CAPSULE_HEADER) && first < files.size();
  // The second is listed first, so that only their names put them in order.
  if (split)
    disk.AddFile(u"\\EFI\\UpdateCapsule\\CapsuleUpdateFile0001.bin",
                 test::BlobOf(files.subspan(first)));
  disk.AddFile(u"\\EFI\\UpdateCapsule\\CapsuleUpdateFile0000.bin",
               test::BlobOf(split ? files.first(first) : files));
  bed.variables.Set(u"OsIndications", EFI_GLOBAL_VARIABLE, uint64_t{4});
  bed.variables.Set(u"BootCurrent", EFI_GLOBAL_VARIABLE, uint16_t{0});
  bed.variables.Set(u"Boot0000", EFI_GLOBAL_VARIABLE, *option);

  using namespace capsule_delivery;
  VERIFY(Succeeded(bed.LoadDxe([] { return StartOnce<CapsuleDelivery>(Settings{}); })));
  WaypointData beforeBoot;
  VERIFY(Succeeded(WaypointTrigger(BeforeBootWaypoint, beforeBoot)));
  // Nothing is stored again, so no capsule can keep the machine in a loop of resets.
  VERIFY(disk.Find(CapsuleDirectory)->children.empty() && bed.runtime.resets.size() == 1);
  return 0;
}
