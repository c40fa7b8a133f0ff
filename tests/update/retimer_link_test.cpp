#include <gmock/gmock.h>

#include "tests/support/expect.h"
#include "tests/update/retimer_machine.h"
#include "update/retimer_fmp/link/retimer_nvm.h"

namespace qyx::retimer {
namespace {

using namespace test;

constexpr ConfigAddress SidebandData{ConfigSpace::Adapter, 1, 129};
constexpr RetimerUpdateLocation Location{board::HostRouter::Location, 1, 1};

class RetimerLinkTest : public BedTest, public RetimerMachine {};

TEST(ControlPackets, AreBigEndianWithACrc32C) {
  EXPECT_EQ(ControlPacketCrc(Text("123456789")), 0xE3069283);
  const Blob header{0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x08, 0x20, 0x81};
  EXPECT_EQ(BlobOf(ControlPacket::ReadRequest(SidebandData).Frame()),
            Join(header, std::byteswap(ControlPacketCrc(header))));
}

TEST_F(RetimerLinkTest, GreetsTheConnectionManagerOnlyIfThereIsOne) {
  for (const bool enabled : {false, true}) {
    router.icmEnabled = enabled;
    HostRouterTransport transport;
    EXPECT_OK(transport.OpenHostRouterTransport(Location.nhi));
    EXPECT_EQ(router.frames, enabled ? 1u : 0u);
  }
  EXPECT_STATUS(HostRouterTransport{}.OpenHostRouterTransport({0, 0x0D, 3}), EFI_NOT_FOUND);
}

TEST_F(RetimerLinkTest, SkipsOtherFramesAndRecoversFromLyingOnes) {
  HostRouterTransport transport;
  ASSERT_OK(transport.OpenHostRouterTransport(Location.nhi));
  router.faults.eventsBeforeAnswers = 13;
  ASSERT_OK(transport.WriteRouterConfig(SidebandData, std::array{0x12345678u}));
  for (const uint16_t length : {16, 24, 4095}) {
    router.faults.nextAnswerLength = length;
    EXPECT_STATUS(transport.ReadRouterConfig(SidebandData), EFI_DEVICE_ERROR);
    EXPECT_EQ(Must(transport.ReadRouterConfig(SidebandData)), 0x12345678u);
  }
  router.faults.eventsBeforeAnswers = SIZE_MAX;
  EXPECT_STATUS(transport.ReadRouterConfig(SidebandData), EFI_DEVICE_ERROR);
}

TEST_F(RetimerLinkTest, BearsWithASlowAndNoisyRetimer) {
  retimer.SetPower(true);
  retimer.busyReads = 5;
  router.adapter.busyReads = 3;
  RetimerAccess access;
  ASSERT_OK(access.OpenRetimer(Location));

  const size_t frames = router.frames;
  EXPECT_STATUS(access.WriteRetimerSbRegister(SbRegister::Data, std::array<uint32_t, 17>{}),
                EFI_INVALID_PARAMETER);
  EXPECT_STATUS(WriteRetimerNvm(access, Join(9u, 0u), nullptr, 0, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(router.frames, frames);

  router.adapter.noise = {.number = board::Retimer::Data, .count = 9};
  EXPECT_OK(WriteRetimerNvm(access, NvmImage(Firmware(162)), nullptr, 0, 0));
  EXPECT_TRUE(Equal(retimer.active.Content(), Firmware(160)));
  EXPECT_EQ(Must(ReadRetimerVersion(access)), 0x1200F3u);

  // A control opcode may go unanswered.
  router.adapter.noise = {.number = board::Retimer::Opcode, .count = 10};
  EXPECT_OK(access.StartRetimerOpcode(Opcode::UnsetInboundTransmitter));
  EXPECT_EQ(router.violations + retimer.violations, 0u);
}

}  // namespace
}  // namespace qyx::retimer
