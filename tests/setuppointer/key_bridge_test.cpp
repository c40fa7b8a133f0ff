#include "setuppointer/bridge/version_resource.h"
#include "tests/setuppointer/pointer_bed.h"
#include "tests/setuppointer/versioned_image.h"
#include "tests/support/expect.h"

namespace qyx::pointer {
namespace {

using namespace std::chrono_literals;
using test::Blob;
using test::VersionedImage;

TEST(VersionResourceTest, IsNotFoundInADamagedImage) {
  EXPECT_TRUE(HasVersionResource(BytesOf(VersionedImage{})));

  const std::function<void(VersionedImage&)> damages[] = {
      [](auto& image) { image.headers.headerOffset = 0xFFFFFFFF; },
      [](auto& image) { image.headers.magic = 0x107; },
      [](auto& image) { image.headers.directoryCount = 0x20000000; },
      [](auto& image) { image.headers.directories[2] = {}; },
      [](auto& image) { image.headers.section.name[1] = 'x'; },
      [](auto& image) { image.headers.section.virtualSize += 1; },
      [](auto& image) { image.tree[0].id = 3; },
      [](auto& image) { image.tree[1].offset = 0xFFFFFFF0; },
      [](auto& image) { image.tree[2].offset |= 0x80000000; },
      [](auto& image) { image.dataSize = 0xFFFFFFFF; },
      [](auto& image) { image.key[3] = u'v'; },
      [](auto& image) { image.padding = 1; },
  };
  for (const auto& damage : damages) {
    VersionedImage image;
    damage(image);
    EXPECT_FALSE(HasVersionResource(test::BlobOf(image))) << &damage - damages;
  }
}

class KeyBridgeTest : public testing::Test, protected PointerBed {
 protected:
  KeyBridgeTest() : PointerBed{{320, 200}} {
    bed.ReadyToBoot();
    bed.ReadyToBoot();
  }

  void Run(Blob image, const std::function<void()>& body) {
    EFI_HANDLE handle = nullptr;
    ASSERT_OK(BootServices().LoadImage(false, ImageHandle(), nullptr, image.data(), image.size(),
                                       &handle));
    bed.images.loads.back().protocol.ImageBase = image.data();
    bed.images.loads.back().protocol.ImageSize = image.size();
    bed.images.onStart = [&](auto&) {
      body();
      return EFI_ABORTED;
    };
    EXPECT_STATUS(BootServices().StartImage(handle, nullptr, nullptr), EFI_ABORTED);
  }

  EFI_STATUS ReadKey() {
    EFI_KEY_DATA key;
    return console.ReadKeyStrokeEx(&console, &key);
  }

  const Blob versioned = test::BlobOf(VersionedImage{});
};

TEST_F(KeyBridgeTest, BridgesEachImageWithAVersionResourceAndNoOther) {
  const auto bareRead = console.ReadKeyStrokeEx;
  auto drainsThePointer = [&] {
    EXPECT_STATUS(ReadKey(), EFI_NOT_READY);
    mouse.Move(1, 1);
    EXPECT_STATUS(ReadKey(), EFI_NOT_READY);
    return std::exchange(mouse.waiting, {}).empty();
  };
  Run(versioned, [&] { EXPECT_TRUE(drainsThePointer()); });
  Run(Blob(500), [&] { EXPECT_FALSE(drainsThePointer()); });
  ASSERT_OK(UninstallProtocol<EFI_ABSOLUTE_POINTER_PROTOCOL>(console.handle, tablet));
  Run(versioned, [&] { EXPECT_TRUE(drainsThePointer()); });
  EXPECT_TRUE(console.ReadKeyStrokeEx == bareRead);

  EFI_BOOT_SERVICES table = BootServices();
  UpdateTableCrc(table.Hdr);
  EXPECT_EQ(table.Hdr.CRC32, BootServices().Hdr.CRC32);
}

TEST_F(KeyBridgeTest, ClosesThePointerWhenTheImageStopsReadingOrReturns) {
  Run(versioned, [&] {
    ASSERT_OK(Start());
    console.Type(u"\r");
    ASSERT_OK(ReadKey());
    for (int i = 0; i < 15; ++i) {
      bed.events.Advance(40ms);
      (void)ReadKey();
    }
    bed.events.Advance(1s);
    EXPECT_TRUE(pointer->started) << "it went on reading until the watch was over";

    console.Press(SCAN_ESC);
    ASSERT_OK(ReadKey());
    bed.events.Advance(190ms);
    EXPECT_TRUE(pointer->started);
    bed.events.Advance(20ms);
    EXPECT_FALSE(pointer->started);
  });

  Run(Blob(500), [&] { ASSERT_OK(Start()); });
  EXPECT_FALSE(pointer->started);
}

}  // namespace
}  // namespace qyx::pointer
