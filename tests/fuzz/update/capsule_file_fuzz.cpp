// The input is a length byte, that much of the current load option, and then a capsule file. If
// that file starts with a capsule that is shorter, what follows it is a second file, which comes
// after the first in the directory.
//
// The firmware management instance reports progress for an image whose last byte is 0xF8 or more:
// its low three bits are how many of the bytes before it are completions to report, in their
// order. Decoding the bar's pictures for each report costs several inputs, so that few do.
#include "board/services/image_decoders/image_decoders.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/fake_graphics.h"
#include "tests/update/capsules.h"
#include "update/capsule_delivery/capsule_delivery.h"
#include "update/capsule_delivery/capsule_volume.h"

using namespace qyx;

namespace {

constexpr uint8_t ReportsProgress = 0xF8;
// It has room for the bar, so that a transfer which the display refuses is the bar's fault.
constexpr test::FakeGraphics::Resolution Screen{320, 240};

// Made at the first report, so that an input which reports nothing pays for no frame buffer.
class ProgressReports {
 public:
  explicit ProgressReports(test::TestBed& bed) : bed_(bed) {}

  EFI_STATUS Report(ByteSpan image, test::FakeFmp::Progress progress) {
    if (image.empty())
      return EFI_SUCCESS;
    const uint8_t last = image.back();
    if ((last & ReportsProgress) != ReportsProgress)
      return EFI_SUCCESS;
    const size_t count = std::min<size_t>(last & ~ReportsProgress, image.size() - 1);
    if (count != 0 && !screen_) {
      screen_.emplace(std::vector{Screen});
      bed_.tables.system.ConsoleOutHandle = screen_->handle;
    }
    for (const uint8_t completion : image.last(count + 1).first(count))
      VERIFY(progress(completion) != EFI_INVALID_PARAMETER);
    return EFI_SUCCESS;
  }

 private:
  test::TestBed& bed_;
  std::optional<test::FakeGraphics> screen_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input{{data, size}};
  const Result<ByteSpan> option = input.ReadBytes(input.Read<uint8_t>().ValueOr(0));
  if (!option || input.AtEnd())
    return 0;

  test::TestBed bed;
  test::StartBoardServices(bed);
  VERIFY(Succeeded(bed.LoadDxe(StartOnce<board::ImageDecoders>)));
  test::FakeFmp fmp{WINDOWS_UX_CAPSULE_GUID, test::DeviceGuid};
  ProgressReports reports{bed};
  fmp.onApply = [&](test::FakeFmp::Progress progress) {
    return reports.Report(fmp.applied.back(), progress);
  };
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
