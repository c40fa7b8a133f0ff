// The board's boot manager triggers the before-boot waypoint as the laptop's does: once for each
// option that the host boots, before it starts, at TPL_APPLICATION and with BootCurrent set.
#include "board/boot/boot_manager.h"
#include "board/backend/log.h"
#include "include/waypoint.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/image.h"
#include "platform/runtime/load_option.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/loaded_image.h"
#include "tests/support/expect.h"

namespace qyx::board {

// The board's log is a file that only the emulator keeps.
void LogLine(AsciiView) {}

}  // namespace qyx::board

namespace qyx::test {
namespace {

struct Trigger {
  EFI_TPL tpl;
  uint16_t bootCurrent;
  bool operator==(const Trigger&) const = default;
};

class BootManagerTest : public BedTest {
 protected:
  BootManagerTest() {
    // It names its entry by the firmware volume that it came from.
    auto* image = Must(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle()));
    image->DeviceHandle = bed.protocols.Install(EFI_DEVICE_PATH_PROTOCOL::Guid, volume_.data());
    EXPECT_OK(bed.LoadDxe(StartOnce<board::BootManager>));
    EXPECT_OK(beforeBoot_.Register(BeforeBootWaypoint, WaypointPriority::Highest,
                                   [this](WaypointData&) { Note(); }));
    bed.images.onStart = [this](FakeImages::Record&) {
      triggersAtStart.push_back(triggers.size());
      return EFI_SUCCESS;
    };
  }

  // What the host does for each option that it boots.
  EFI_STATUS Boot(uint16_t number) {
    EXPECT_OK(WriteVariable(BootCurrentVariable, VolatileRuntimeAccess, BytesOf(number)));
    bed.ReadyToBoot();
    return BootServices().StartImage(Loaded(), nullptr, nullptr);
  }

  static EFI_HANDLE Loaded() {
    constexpr uint8_t Code[] = {0xC3};
    EFI_HANDLE image = nullptr;
    EXPECT_OK(BootServices().LoadImage(false, ImageHandle(), nullptr, Code, sizeof Code, &image));
    return image;
  }

  void Note() {
    const auto bootCurrent = ReadVariableAs<uint16_t>(BootCurrentVariable);
    triggers.push_back({CurrentTpl(), bootCurrent.ValueOr(uint16_t{0xFFFF})});
  }

  std::vector<Trigger> triggers;
  std::vector<size_t> triggersAtStart;

 private:
  Blob volume_ = BlobOf(EndNode);
  WaypointHook beforeBoot_;
};

TEST_F(BootManagerTest, TriggersTheWaypointWhenTheHostStartsTheOptionItAnnounced) {
  EXPECT_OK(Boot(3));
  EXPECT_OK(Boot(5));
  EXPECT_EQ(triggers, (std::vector<Trigger>{{TPL_APPLICATION, 3}, {TPL_APPLICATION, 5}}));
  EXPECT_EQ(triggersAtStart, (std::vector<size_t>{1, 2}));

  // An image that starts on the way is no option of the host's.
  EXPECT_OK(BootServices().StartImage(Loaded(), nullptr, nullptr));
  bed.ReadyToBoot();
  Event notification;
  ASSERT_OK(notification.Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&] {
    EXPECT_OK(BootServices().StartImage(Loaded(), nullptr, nullptr));
  }));
  notification.Signal();
  EXPECT_EQ(triggers.size(), 2u);
  EXPECT_OK(BootServices().StartImage(Loaded(), nullptr, nullptr));
  EXPECT_EQ(triggers.size(), 3u);
}

}  // namespace
}  // namespace qyx::test
