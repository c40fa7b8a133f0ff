#include "smm/acpi_mode/acpi_mode.h"

#include <gmock/gmock.h>

#include "include/acpi_mode.h"
#include "include/pcd_tokens.h"
#include "library/chipset/post_code.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using board::PortWrite;
using testing::ElementsAre;

// Listeners and the OEM service leave their marks on the POST port too, to show the order.
constexpr uint16_t Before = 0xBEF0;
constexpr uint16_t Oem = 0x0E00;
constexpr uint16_t After = 0xAF00;

constexpr PortWrite Post(uint16_t code) { return {0x80, code}; }

void Mark(uint16_t code) { backend::WritePort(0x80, sizeof code, code); }

template <uint16_t Code>
EFI_STATUS EFIAPI Listener(const EFI_GUID*, void*, EFI_HANDLE) {
  Mark(Code);
  return EFI_SUCCESS;
}

class AcpiMode : public BedTest {
 protected:
  AcpiMode() { bed.pcds.Set(EcAccessPcd, true); }

  EFI_STATUS Load() {
    constexpr acpi_mode::Settings Settings{.oemService = [](bool on) { Mark(Oem | on); }};
    return bed.LoadSmm([&] { return StartOnce<acpi_mode::Driver>(Settings); });
  }

  template <uint16_t Code>
  void Listen(const EFI_GUID& notification) {
    void* registration = nullptr;
    ASSERT_OK(
        bed.smmProtocols.SmmRegisterProtocolNotify(&notification, Listener<Code>, &registration));
  }

  std::span<const PortWrite> Raise(uint8_t smi) {
    bed.devices.portWrites.Clear();
    bed.RaiseSmi(smi);
    EXPECT_OK(bed.smm.lastStatus);
    return bed.devices.portWrites.Entries();
  }
};

TEST_F(AcpiMode, EverySmiTellsTheEcBetweenItsNotifications) {
  ASSERT_OK(Load());
  Listen<Before>(SwSmiA0BeforeNotify);
  Listen<After>(SwSmiA0AfterNotify);
  Listen<Before + 1>(SwSmiA1BeforeNotify);
  Listen<After + 1>(SwSmiA1AfterNotify);
  Listen<Before + 3>(SwSmiE3BeforeNotify);
  Listen<After + 3>(SwSmiE3AfterNotify);
  bed.LockSmm();
  bed.ExitBootServices();

  constexpr PortWrite Command{0x66, 0x59};
  constexpr PortWrite On{0x62, 0xE8};
  constexpr PortWrite Off{0x62, 0xE9};
  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(Raise(0xA0), ElementsAre(Post(0xA6), Post(Before), Command, On, Post(Oem | 1),
                                         Post(0xA7), Post(After)));
    EXPECT_THAT(Raise(0xA1), ElementsAre(Post(0xA8), Post(Before + 1), Command, Off, Post(Oem),
                                         Post(0xA9), Post(After + 1)));
    EXPECT_THAT(Raise(0xE3),
                ElementsAre(Post(Before + 3), Command, On, Post(Oem | 1), Post(After + 3)));
  }
  EXPECT_EQ(bed.smmProtocols.HandlesWith(SwSmiA0BeforeNotify),
            bed.smmProtocols.HandlesWith(SwSmiE3AfterNotify));
  EXPECT_EQ(bed.devices.ec.main.violations, 0U);
}

TEST_F(AcpiMode, ALateListenerRunsNextTimeEvenWithADeadEcAndNoPostCodes) {
  ASSERT_OK(bed.LoadSmm([] { return PostCodeLibConstructor({.enabled = false}); }));
  ASSERT_OK(Load());
  Raise(0xA0);
  Listen<After>(SwSmiA0AfterNotify);
  bed.devices.ec.main.faults.neverReady = true;
  Raise(0xA0);
  EXPECT_THAT(bed.devices.post.codes.Entries(), ElementsAre(Oem | 1, Oem | 1, After));
  EXPECT_EQ(bed.devices.extendedCmos.bytes[0x61], 0x49);
}

TEST_F(AcpiMode, AnSmiThatCannotBeRegisteredLeavesTheOthersServing) {
  // In the order of registration.
  constexpr uint8_t Smis[] = {AcpiEnableSwSmi, AcpiDisableSwSmi, StateRestoreSwSmi};
  for (size_t refused = 0; refused < std::size(Smis); ++refused) {
    bed.Unload();
    bed.FailService("Register", EFI_OUT_OF_RESOURCES, refused + 1);
    ASSERT_OK(Load());
    for (size_t smi = 0; smi < std::size(Smis); ++smi)
      EXPECT_EQ(bed.smm.HasSoftwareHandler(Smis[smi]), smi != refused) << smi;
    bed.devices.ec.acpiMode = false;
    bed.RaiseSmi(StateRestoreSwSmi);
    EXPECT_EQ(bed.devices.ec.acpiMode, Smis[refused] != StateRestoreSwSmi);
  }
}

TEST(AcpiModeMemory, NotificationsComeBackAfterAnSmiWithoutMemory) {
  for (const int failing : {1, 2}) {
    TestBed bed;
    ASSERT_OK(bed.LoadSmm([] { return StartOnce<acpi_mode::Driver>(acpi_mode::Settings{}); }));
    bed.FailService("SmmInstallProtocolInterface", EFI_OUT_OF_RESOURCES, failing);
    bed.RaiseSmi(AcpiEnableSwSmi);
    bed.RaiseSmi(AcpiEnableSwSmi);
    EXPECT_THAT(bed.smmProtocols.HandlesWith(SwSmiA0AfterNotify), Not(testing::IsEmpty()));
  }
}

TEST(AcpiModeMemory, EveryFailureEndsInAStatusAndTheEcFollowsEachSmi) {
  const size_t runs = SweepAllocationFailures([](TestBed& bed, const auto& arm) {
    bed.pcds.Set(EcAccessPcd, true);
    arm();
    const EFI_STATUS status =
        bed.LoadSmm([] { return StartOnce<acpi_mode::Driver>(acpi_mode::Settings{}); });
    EXPECT_THAT(status, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES));
    bed.LockSmm();
    bed.ExitBootServices();
    for (const auto& [smi, mode] :
         {std::pair{AcpiEnableSwSmi, true}, {AcpiDisableSwSmi, false}, {StateRestoreSwSmi, true}}) {
      const bool serving = bed.smm.HasSoftwareHandler(smi);
      EXPECT_TRUE(!serving || Succeeded(status)) << int{smi};
      const bool before = bed.devices.ec.acpiMode;
      bed.RaiseSmi(smi);
      EXPECT_EQ(bed.devices.ec.acpiMode, serving ? mode : before) << int{smi};
    }
    EXPECT_EQ(bed.devices.ec.main.violations, 0U);
  });
  EXPECT_GE(runs, 3U);
}

}  // namespace
}  // namespace qyx::test
