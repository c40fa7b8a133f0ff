// PlatformPowerSmm among its neighbours: AcpiModeSmm, and the board's dispatchers and defaults.
#pragma once

#include <gmock/gmock.h>

#include "board/power/boot_script_recorder.h"
#include "board/power/power_events.h"
#include "include/acpi_mode.h"
#include "include/platform_nvs.h"
#include "smm/acpi_mode/acpi_mode.h"
#include "smm/platform_power/platform_power.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"

namespace qyx::platform_power {

using board::BusAccess;
using board::BusSpace;
using board::PowerEvent;
using test::Blob;
using testing::ElementsAre;
using testing::IsEmpty;

inline constexpr uint16_t HSeriesLpc = 0x4384;

// OEM services and hooks leave their marks on the POST port, to show their place in the order.
inline void Mark(uint16_t code) { backend::WritePort(0x80, sizeof code, code); }

template <uint16_t Code>
void EFIAPI MarkingHook(PowerHookProtocol*) {
  Mark(Code);
}

class PowerPlatform {
 public:
  explicit PowerPlatform(test::TestBed& bed) : devices(bed.devices), bed_(bed) {
    test::LoadBoardDefaults(bed);
    nvs = bed.memory.AllocateLow(PlatformNvsAreaProtocol::AreaSize);
    nvsProtocol.area = nvs.data();
    bed.protocols.Install(nvsProtocol);
    EXPECT_OK(bed.LoadSmm(StartOnce<board::BootScriptRecorder>));
    EXPECT_OK(bed.LoadSmm(StartOnce<board::PowerEvents>));
    EXPECT_OK(bed.LoadSmm([] { return StartOnce<acpi_mode::Driver>(acpi_mode::Settings{}); }));
  }

  EFI_STATUS Load() {
    return bed_.LoadSmm([this] { return StartOnce<Driver>(settings); });
  }

  // Loads the driver, and starts the operating system.
  void Boot() {
    ASSERT_OK(Load());
    bed_.LockSmm();
    bed_.ExitBootServices();
    bed_.variables.writes.clear();
    bed_.hardware.trace.clear();
    devices.post.codes.Clear();
  }

  void Raise(PowerEvent event) { bed_.RaiseSmi(std::to_underlying(event)); }

  Blob& Stored(const VariableId& variable) {
    return bed_.variables.Find(variable.name, variable.vendor)->data;
  }
  void Store(const VariableId& variable, const auto& value) {
    bed_.variables.Set(variable.name, variable.vendor, value);
  }
  void Remove(const VariableId& variable) { bed_.variables.Remove(variable.name, variable.vendor); }

  template <uint16_t Code>
  void InstallHook(test::FakeProtocols& database, const EFI_GUID& guid) {
    static PowerHookProtocol hook{MarkingHook<Code>};
    database.Install(guid, &hook);
  }

  void UseHSeries() { devices.pch.lpc.Set(pci::DeviceId, HSeriesLpc); }
  std::span<const uint16_t> PostCodes() const { return devices.post.codes.Entries(); }

  Settings settings;
  board::Devices& devices;
  board::FixedPowerRegisters& pm = devices.legacy.power;
  std::array<uint8_t, 128>& cmos = devices.legacy.standardCmos.bytes;
  std::span<uint8_t> nvs;
  PlatformNvsAreaProtocol nvsProtocol{};
  HybridGraphicsProtocol graphics{.discreteVendorId = 0x10DE};

 private:
  test::TestBed& bed_;
};

class PowerTest : public test::BedTest, protected PowerPlatform {
 protected:
  PowerTest() : PowerPlatform(bed) {}
};

}  // namespace qyx::platform_power
