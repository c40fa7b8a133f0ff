// The images that detect the flash part as they start, each for the images after it.
#include "tests/support/flash_detection.h"
#include "boot/boot_order_policy/boot_order_policy.h"
#include "smm/smbios_pnp/smbios_pnp.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_hii.h"
#include "update/capsule_delivery/capsule_delivery.h"
#include "update/retimer_fmp/retimer_fmp.h"

namespace qyx::test {
namespace {

TEST(FlashDetection, EachImageThatNeedsThePartFindsItAsItStarts) {
  const auto smbiosPnp = [] { return smbios_pnp::SmbiosPnpEntry({}); };
  const struct {
    const char* image;
    TestBed::EntryPoint dxe;
    TestBed::EntryPoint smm;
  } cases[] = {
      {"BootOrderPolicyDxe",
       [] { return StartOnce<boot_order::BootOrderPolicy>(boot_order::Settings{}); }},
      {"RetimerFmpDxe", [] { return StartOnce<retimer::RetimerFmp>(retimer::Settings{}); }},
      {"CapsuleDeliveryDxe",
       [] { return StartOnce<capsule_delivery::CapsuleDelivery>(capsule_delivery::Settings{}); }},
      // Its DXE half leaves the part alone, as it may come before the SPI service.
      {"SmbiosPnpSmm", smbiosPnp, smbiosPnp},
  };
  for (const auto& [image, dxe, smm] : cases) {
    SCOPED_TRACE(image);
    TestBed bed;
    FakeHii hii;
    LoadBoardDefaults(bed);
    FlashPartDetection detection{bed};
    detection.StartSpiService();

    EXPECT_OK(bed.LoadDxe(dxe));
    if (smm) {
      EXPECT_EQ(bed.pcds.Get(DetectedFlashDevicePcd), 0U);
      EXPECT_OK(bed.LoadSmm(smm));
    }
    detection.ExpectDetected();
  }
}

}  // namespace
}  // namespace qyx::test
