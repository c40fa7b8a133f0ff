#include "tests/smm/platform_power/power_fixture.h"

namespace qyx::platform_power {
namespace {

using pch_gpio::Group;
using Message = board::Gpio::Message;

// LP series, group 11, pad 15, and its registers in community 0x6A.
constexpr GpioPad Pad{0x090B000F};
constexpr uint32_t PadBit = Bit(15);
enum : uint16_t {
  ConfigLock = 0x80,
  OutputLock = 0x84,
  SoftwareOwner = 0xB0,
  GpeEnable = 0x160,
  SmiEnable = 0x1A0,
  NmiEnable = 0x1E0,
  Dword0 = 0x7F0,
  Dword1 = 0x7F4,
};
constexpr uint32_t StayUnlocked = 3 << 9;

class Pads : public test::BedTest {
 protected:
  Gpio Controller() const { return Gpio{settings}; }
  uint32_t& At(uint16_t offset) { return model.At(0x6A, offset); }
  static Message Lock(uint16_t offset, uint32_t data) { return {0x6A, offset, 0x13, 0xF000, data}; }

  GpioSettings settings{.sidebandPollLimit = 100};
  board::Gpio& model = bed.devices.gpio;
};

TEST_F(Pads, EachSeriesHasItsOwnPads) {
  struct Case {
    uint16_t lpc;
    uint32_t pad;
    uint8_t port;  // 0 for a pad that does not exist.
    uint16_t offset;
  };
  for (const Case& row : std::initializer_list<Case>{
           {0xA082, 0x090B000F, 0x6A, 0x7F0},
           {0xA082, 0x0911005A, 0x6B, 0xD90},
           {0xA082, 0x0911005B},
           {0xA082, 0x09120000},
           {0xA082, 0x080B000F},
           {HSeriesLpc, 0x080B000F, 0x6B, 0x7C0},
           {HSeriesLpc, 0x0812000D, 0x69, 0x850},
           {HSeriesLpc, 0x08130000},
           {HSeriesLpc, 0x090B000F},
           {0x1234, 0x090B000F},
       }) {
    bed.devices.pch.lpc.Set(pci::DeviceId, row.lpc);
    EXPECT_STATUS(Controller().SetPadOutput({row.pad}, 1),
                  row.port != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER);
    if (row.port != 0)
      EXPECT_EQ(model.At(row.port, row.offset), 1U);
    else
      EXPECT_STATUS(Controller().SetGpioPadConfig({row.pad}, {}), EFI_UNSUPPORTED);
  }
}

TEST_F(Pads, WhatIsRefusedWritesNothing) {
  const Gpio gpio = Controller();
  EXPECT_STATUS(gpio.SetPadOutput(Pad, 2), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(gpio.SetGpioPadConfig(Pad, {0x031485A1, 1}), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(gpio.SetGpioPadConfig(Pad, {0x07000001, 0}), EFI_INVALID_PARAMETER);
  // Group 12 can raise no SMI.
  EXPECT_STATUS(gpio.SetGpioPadConfig({0x090C0000}, {0x00028001, 0}), EFI_UNSUPPORTED);
  EXPECT_STATUS(gpio.WriteGroupRegister(&Group::smiEnable, GpioGroup{0x90C}, 0, 0, 1),
                EFI_UNSUPPORTED);
  EXPECT_STATUS(gpio.WriteGroupRegister(&Group::gpeEnable, Pad.Group(), 1, 0, 1),
                EFI_INVALID_PARAMETER);
  EXPECT_STATUS(SidebandMessage({0x6A, 0, SidebandOpcode{2}}), EFI_INVALID_PARAMETER);
  At(0x24) = 0x20000000;  // The owner of pad 15.
  EXPECT_STATUS(gpio.SetPadOutput(Pad, 1), EFI_UNSUPPORTED);
  EXPECT_STATUS(gpio.SetGpioPadConfig(Pad, {1, 0}), EFI_UNSUPPORTED);
  EXPECT_TRUE(std::ranges::none_of(bed.hardware.trace, &BusAccess::IsWrite));
}

TEST_F(Pads, OnlyTheLocksInTheWayAreLiftedAndAllAreSetAgain) {
  At(ConfigLock) = At(OutputLock) = PadBit | 3;
  EXPECT_OK(Controller().SetPadOutput(Pad, 1));
  EXPECT_OK(Controller().WritePadConfigDword(Pad, 0, UINT32_MAX, 0x200));
  EXPECT_OK(Controller().WriteGroupRegister(&Group::gpeEnable, Pad.Group(), 0, UINT32_MAX, 6));
  EXPECT_OK(Controller().WriteGroupRegister(&Group::hostSoftwareOwner, Pad.Group(), 0, 0, 1));
  EXPECT_EQ(At(Dword0), 0x201U);
  EXPECT_EQ(At(GpeEnable), 6U);
  EXPECT_THAT(
      model.messages.Entries(),
      ElementsAre(Lock(OutputLock, 3), Lock(OutputLock, 0x8003), Lock(ConfigLock, 3),
                  Lock(ConfigLock, 0x8003), Lock(ConfigLock, 0x8001), Lock(ConfigLock, 0x8003)));

  // Pad 70 of the H series' largest group has its locks two pairs further on.
  bed.devices.pch.lpc.Set(pci::DeviceId, HSeriesLpc);
  constexpr GpioPad Far{0x080C0046};
  EXPECT_OK(Controller().WriteGroupRegister(&Group::outputLock, Far.Group(), 2, 0, Bit(6)));
  EXPECT_EQ(model.At(0x6B, 0xB4), Bit(6));
  EXPECT_OK(Controller().SetPadOutput(Far, 1));
  EXPECT_EQ(model.At(0x6B, 0xCB0), 1U);
  EXPECT_TRUE(test::Must(Controller().ReadPadRegisterBit(Far, &Group::outputLock)));
}

TEST_F(Pads, AFailedUnlockIsAnErrorAndLeavesThePadLocked) {
  At(ConfigLock) = At(OutputLock) = PadBit;
  const auto write = [&] { return Controller().WritePadConfigDword(Pad, 0, 0, 0x201); };
  model.faults = {.failingMessage = 1, .status = 1};
  EXPECT_STATUS(write(), EFI_DEVICE_ERROR);
  model.faults = {.failingMessage = 2, .status = 2};
  EXPECT_STATUS(write(), EFI_NO_RESPONSE);
  model.faults = {.neverDone = true};
  EXPECT_STATUS(write(), EFI_TIMEOUT);
  model.sideband.Set(pci::VendorId, uint16_t{0xFFFF});
  EXPECT_STATUS(write(), EFI_DEVICE_ERROR);
  EXPECT_EQ(At(Dword0), 0U);
  EXPECT_EQ(At(ConfigLock) & At(OutputLock), PadBit);
}

TEST_F(Pads, AMessageCarriesAllItsFields) {
  At(0x40) = 0xCAFE;
  EXPECT_EQ(test::Must(SidebandMessage({0x6A, 0x40, SidebandOpcode::PrivateRead, 5})), 0xCAFEU);
  EXPECT_STATUS(SidebandMessage({0x12, 0x345678, SidebandOpcode::MemoryWrite, 5, true, 3, 2, 0xF9}),
                EFI_DEVICE_ERROR);
  EXPECT_THAT(model.messages.Entries(), ElementsAre(Message{0x6A, 0x40, 6, 0xF000, 0},
                                                    Message{0x12, 0x345678, 1, 0x32F9, 5}));
  EXPECT_NE(model.sideband.Get<uint16_t>(0xD8) & 0x80, 0);
}

TEST_F(Pads, AConfigurationChangesOnlyTheFieldsThatItGives) {
  struct Case {
    PadConfig config;
    uint32_t before, dword0, dword1;
    std::string enables;  // Software owner, GPE, SMI, NMI.
  };
  for (const Case& row : std::initializer_list<Case>{
           {{0, 0}, UINT32_MAX, UINT32_MAX, UINT32_MAX, "1111"},
           {{0x031485A1, StayUnlocked | 1}, 0, 0x40080100, 0, "0100"},
           {{0x031485A1, StayUnlocked | 1}, UINT32_MAX, 0x7969E1FF, 0xFFFFC3FF, "0100"},
           {{0x05328D81, 0x6019}, 0, 0x92840100, 0x3000, "1010"},
           {{0x010182E5, 0}, 0, 0x00020A00, 0, "1001"},
           {{0x00006000, 0}, 0, 0x00000001, 0, "0000"},
       }) {
    for (const uint16_t offset : {Dword0, Dword1, SoftwareOwner, GpeEnable, SmiEnable, NmiEnable})
      At(offset) = row.before;
    At(ConfigLock) = At(OutputLock) = UINT32_MAX;
    ASSERT_OK(Controller().SetGpioPadConfig(Pad, row.config));
    EXPECT_EQ(At(Dword0), row.dword0);
    EXPECT_EQ(At(Dword1), row.dword1);
    std::string enables;
    for (const uint16_t offset : {SoftwareOwner, GpeEnable, SmiEnable, NmiEnable}) {
      enables += (At(offset) & PadBit) != 0 ? '1' : '0';
      EXPECT_EQ(At(offset) & ~PadBit, row.before & ~PadBit);
    }
    EXPECT_EQ(enables, row.enables);
  }

  // The deep-sleep group numbers its resets differently, and has no SMI enable to clear.
  constexpr GpioPad DeepSleepPad{0x09050000};
  EXPECT_OK(Controller().SetGpioPadConfig(DeepSleepPad, {0x01008000, 0}));
  EXPECT_EQ(model.At(0x6C, 0x700), 0xC0000000);
  EXPECT_OK(Controller().SetGpioPadConfig(DeepSleepPad, {0x07000000, 0}));
  EXPECT_EQ(model.At(0x6C, 0x700), 0U);
}

TEST_F(Pads, TheLockServiceAlsoLocksTheStateOfAnOutput) {
  settings.padLockService = [](GpioPad, uint32_t request) {
    Mark(request);
    return EFI_SUCCESS;
  };
  constexpr uint32_t Output = 0x281;
  constexpr uint32_t Input = 0x181;
  for (const PadConfig config :
       {PadConfig{Output, 0}, {Output, 1 << 9}, {Output, 0xD << 9}, {Input, 1 << 9}})
    EXPECT_OK(Controller().SetGpioPadConfig(Pad, config));
  EXPECT_THAT(bed.devices.post.codes.Entries(), ElementsAre(5, 0xD, 1));
}

}  // namespace
}  // namespace qyx::platform_power
