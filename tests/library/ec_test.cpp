#include "library/ec/ec.h"

#include <gmock/gmock.h>

#include "include/pcd_tokens.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using board::ControllerCommand;
using testing::ElementsAre;

class Ec : public BedTest {
 protected:
  void SetUp() override {
    bed.pcds.Set(EcAccessPcd, true);
    ASSERT_OK(EcLibConstructor());
  }

  void TearDown() override {
    EXPECT_EQ(ec.main.violations + ec.second.violations + keyboard.mailbox.violations, 0U);
  }

  Blob EventLog() const { return BlobAt(&bed.devices.extendedCmos.bytes[0x60], 5); }

  board::EmbeddedController& ec = bed.devices.ec;
  board::KeyboardController& keyboard = bed.devices.keyboard;
};

TEST_F(Ec, IsLeftAloneWhileAccessIsOff) {
  bed.Unload();
  bed.pcds.Set(EcAccessPcd, false);
  ASSERT_OK(EcLibConstructor());
  EXPECT_STATUS(EcReadRam(0), EFI_UNSUPPORTED);
  EXPECT_STATUS(EcDrainAndSetAcpiMode(true), EFI_UNSUPPORTED);
  EXPECT_STATUS(KbcSaveRestoreCommandByte(KbcCommandByteStep::Save), EFI_UNSUPPORTED);
  EXPECT_TRUE(bed.hardware.trace.empty());
}

TEST_F(Ec, SendsItsCommandsAndIgnoresStaleOutput) {
  ASSERT_OK(EcWriteRam(0x8D, 0xF0));
  ec.main.Send(0x99);
  EXPECT_EQ(Must(EcReadRam(0x8D)), 0xF0);

  ec.mainCommands.Clear();
  EXPECT_OK(EcSetRamFlag8D(false));
  EXPECT_OK(EcSetRamFlag8D(true));
  EXPECT_OK(EcSetIdle(true));
  EXPECT_OK(EcSetIdle(false));
  EXPECT_THAT(ec.mainCommands.Entries(),
              ElementsAre(ControllerCommand{0x80, 1, {0x8D}}, ControllerCommand{0x80, 1, {0x8D}},
                          ControllerCommand{0x81, 2, {0x8D, 0xF1}},
                          ControllerCommand{0x45, 1, {0x20}}, ControllerCommand{0x45, 1, {0x21}}));

  EXPECT_OK(EcChannel2SendB7());
  EXPECT_OK(EcChannel2SendB8());
  EXPECT_THAT(ec.secondCommands.Entries(),
              ElementsAre(ControllerCommand{0x55, 1, {0xB7}}, ControllerCommand{0x55, 1, {0xB8}}));
}

TEST_F(Ec, TellsThePowerState) {
  for (const bool present : {true, false}) {
    ec.SetAcPresent(present);
    uint8_t answer = 0xFF;
    EXPECT_STATUS(OemSvcGetAcStatus(answer), EFI_MEDIA_CHANGED);
    EXPECT_EQ(answer, present);
  }

  constexpr uint8_t Failure = 0xFF;
  const struct {
    uint16_t remaining, full;
    uint8_t percentage;
  } cases[] = {{0x1234, 0x2468, 50}, {0xFFFF, 0xFFFF, 100}, {1, 0, Failure}, {356, 100, Failure}};
  for (const auto& [remaining, full, percentage] : cases) {
    ec.SetBattery(remaining, full);
    EXPECT_EQ(EcGetBatteryPercentage().ValueOr(Failure), percentage) << remaining;
  }
}

TEST_F(Ec, GivesUpAfterASecondOfSilence) {
  ec.main.faults.neverAnswers = true;
  EXPECT_STATUS(EcReadRam(0), EFI_DEVICE_ERROR);
  EXPECT_GE(bed.devices.legacy.pmTimerTicks, 0x10000 * 15 * 358 / 100);
}

TEST_F(Ec, DrainingLogsEachStuckChannelAndKeepsThreeCodes) {
  keyboard.mailbox.faults.endlessOutput = true;
  ec.main.Send(1);
  ec.main.Send(2);
  ec.second.faults.neverReady = true;
  EXPECT_OK(EcDrainAllPorts());
  EXPECT_EQ(ec.main.ReadStatus(), 0);
  EXPECT_EQ(EventLog(), (Blob{2, 0x48, 0x4B, 0, 0}));

  CmosLogEcError(0x11);
  CmosLogEcError(0x22);
  EXPECT_EQ(EventLog(), (Blob{4, 0x48, 0x4B, 0x11, 0}));
  bed.devices.extendedCmos.bytes[0x60] = 0xFF;
  CmosLogEcError(0x33);
  EXPECT_EQ(EventLog()[0], 0);
}

TEST_F(Ec, TheKeyboardCommandByteIsSavedWithItsInterruptMasked) {
  EXPECT_STATUS(KbcSaveRestoreCommandByte(KbcCommandByteStep::Restore), EFI_NOT_READY);
  keyboard.commandByte = 0x45;
  bed.devices.legacy.masterInterruptMask = 0xB8;
  ASSERT_OK(KbcSaveRestoreCommandByte(KbcCommandByteStep::Save));
  EXPECT_THAT(bed.hardware.WritesToPort(0x21), ElementsAre(0xBA, 0xB8));

  ASSERT_OK(KbcDisableKeyboard());
  EXPECT_EQ(keyboard.commandByte, 0x55);
  ASSERT_OK(KbcSaveRestoreCommandByte(KbcCommandByteStep::Restore));
  EXPECT_EQ(keyboard.commandByte, 0x45);

  // A byte written while the input buffer is full is lost, so a busy controller is left alone.
  bed.hardware.trace.clear();
  keyboard.mailbox.faults.neverReady = true;
  EXPECT_STATUS(KbcDisableKeyboard(), EFI_DEVICE_ERROR);
  EXPECT_THAT(bed.hardware.WritesToPort(0x64), testing::IsEmpty());
}

}  // namespace
}  // namespace qyx::test
