// For the drivers that detect the flash part as they start: a known part that the board's model
// answers to, and what detection leaves behind.
#pragma once

#include "board/services/pch_spi.h"
#include "include/flash_device.h"
#include "include/pcd_tokens.h"
#include "tests/support/expect.h"

namespace qyx::test {

class FlashPartDetection {
 public:
  // The first three bytes of the model's JEDEC id.
  static constexpr uint32_t KnownPartId = 0x1840EF;
  // Where the model's descriptor puts the BIOS region: 4 GB - 16 MB + 4 MB.
  static constexpr uint32_t DescriptorBase = 0xFF400000;

  // Describes the part, and clears the tokens that detection sets, after the board's defaults.
  explicit FlashPartDetection(TestBed& bed) : bed_(bed) {
    const auto describe = [&](const EFI_GUID& space, const auto& value) {
      bed.pcds.Set(Pcd<ByteSpan>{space, KnownPartId}, value);
    };
    describe(FlashDeviceTokenSpace,
             FlashPartRecord{FlashInterface::Spi, KnownPartId, 0, 0x100, 0x100});
    describe(FlashDeviceCommandTokenSpace, SpiCommandBlock{.jedecIdLength = 3});
    describe(FlashDeviceNameTokenSpace, "Maker");
    describe(FlashDeviceName2TokenSpace, "Part");
    bed.pcds.Set(DetectedFlashDevicePcd, 0);
    bed.pcds.Set(FlashBasePcd, 0);
  }

  // The chipset's SPI service in both phases, as the driver's dependencies ask.
  void StartSpiService() {
    const auto start = [this] { return StartOnce<board::PchSpi>(bed_.devices.flash); };
    EXPECT_OK(bed_.LoadDxe(start));
    EXPECT_OK(bed_.LoadSmm(start));
  }

  // The part was found through the service, its id left for later images, and the BIOS region's
  // base published.
  void ExpectDetected() const {
    EXPECT_EQ(bed_.pcds.Get(DetectedFlashDevicePcd), KnownPartId);
    EXPECT_EQ(bed_.pcds.Get(FlashBasePcd), DescriptorBase);
    EXPECT_EQ(std::ranges::count(bed_.hardware.WritesToPort(0x80), 0x41), 1);
  }

 private:
  TestBed& bed_;
};

}  // namespace qyx::test
