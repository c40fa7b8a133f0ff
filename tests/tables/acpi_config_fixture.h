// The platform around AcpiConfigDxe: the board's defaults, and PCI functions that a test chooses.
#pragma once

#include "include/platform_tables.h"
#include "library/chipset/chipset.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/acpi.h"
#include "platform/uefi/cpu.h"
#include "tables/acpi_config/acpi_config.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"
#include "tests/support/fake_firmware_volume.h"

namespace qyx::acpi_config {

// The object is itself the ACPI table protocol that the driver finds, and Install records what the
// driver hands over. Choose variables, PCDs and `present` before calling Load, then read `area`
// and `tables`.
class AcpiPlatform : public EFI_ACPI_TABLE_PROTOCOL {
 public:
  static constexpr uint8_t Untouched = 0xCC;

  explicit AcpiPlatform(test::TestBed& bed)
      : EFI_ACPI_TABLE_PROTOCOL{.InstallAcpiTable = Thunk<&AcpiPlatform::Install>}, bed_(bed) {
    test::LoadBoardDefaults(bed);
    bed.protocols.Install<EFI_ACPI_TABLE_PROTOCOL>(*this);
    bed.protocols.Install(nvs_);
    bed.protocols.Install(processors_);
    bed.hardware.Map(board::BusSpace::Memory, GetPwrmBase() + 0x1E44, 4);
    lanRegion = bed.hardware.Map(board::BusSpace::Memory, board::Pch::SpiBar + 0x60, 4);
    bed.hardware.Intercept([this](board::BusAccess& access) { return ReadPci(access); });
  }

  // `shift` moves all offsets to a later record: offset 110 with a shift of 5 * 39 writes byte
  // 305. An offset past the variable's end throws.
  void SetBytes(const SetupVariableId& variable,
                std::initializer_list<std::pair<size_t, uint8_t>> bytes, size_t shift = 0) {
    for (const auto& [offset, value] : bytes)
      Stored(variable).at(offset + shift) = value;
  }
  // Copies without growing the variable, so the data must fit between `offset` and its end.
  void SetData(const SetupVariableId& variable, size_t offset, const auto& data) {
    std::ranges::copy(test::BlobOf(data), Stored(variable).begin() + offset);
  }
  // The variable must exist, because the result of Find is dereferenced unchecked.
  test::Blob& Stored(const SetupVariableId& variable) {
    return bed_.variables.Find(variable.name, variable.vendor)->data;
  }

  EFI_STATUS Load(const Settings& settings = {}) {
    return bed_.LoadDxe([&] { return StartOnce<AcpiConfig>(settings); });
  }

  template <typename T = uint8_t>
  uint64_t Nvs(size_t offset) const {
    return test::RecordAt<T>(area, offset);
  }

  // The fill lets a test tell a field that was never written from one that was written as zero.
  // `nvs_` holds pointers into both areas, so they must be declared before it and must not be
  // resized.
  test::Blob area = test::Blob(PlatformNvsAreaProtocol::AreaSize, Untouched);
  test::Blob secondArea = test::Blob(PlatformNvsAreaProtocol::SecondAreaSize);
  std::vector<PciFunction> present;  // Besides those that the board's PCH has.
  std::span<uint8_t> lanRegion;
  std::vector<test::Blob> tables;
  test::FakeFirmwareVolume volume;

 private:
  // Keeps a copy, so a test can read the table after the caller has released its buffer.
  EFI_STATUS Install(const void* table, size_t size, size_t*) {
    tables.push_back(test::BlobAt(table, size));
    return EFI_SUCCESS;
  }

  // Answers for the configuration space of bus 0, which is 1 MiB with 4 KiB for each function. LPC
  // and SPI return false here and are left to the bed's own devices. An absent function reads as
  // 0xFFFF, the vendor ID of an empty slot.
  bool ReadPci(board::BusAccess& access) {
    const uint64_t base = AlignDown(access.address, 4 * KiB);
    if (access.space != board::BusSpace::Memory ||
        !AddressRange{PciExpressBase, MiB}.Contains(base) || base == PchLpc.Base() ||
        base == PchSpi.Base())
      return false;
    const bool answers = std::ranges::count(present, base, &PciFunction::Base) != 0;
    access.value = answers ? access.address - base : 0xFFFF;  // Each register reads as its offset.
    return true;
  }

  test::TestBed& bed_;
  PlatformNvsAreaProtocol nvs_{area.data(), secondArea.data()};
  // The two counts differ, so a test can tell which of them a field took.
  EFI_MP_SERVICES_PROTOCOL processors_{
      .GetNumberOfProcessors = [](EFI_MP_SERVICES_PROTOCOL*, size_t* total, size_t* enabled)
                                   EFIAPI {
                                     *total = 8;
                                     *enabled = 6;
                                     return EFI_SUCCESS;
                                   }};
};

// BedTest comes first among the bases, so `bed` is constructed before AcpiPlatform installs its
// protocols there.
class AcpiConfigTest : public test::BedTest, protected AcpiPlatform {
 protected:
  AcpiConfigTest() : AcpiPlatform(bed) {}
};

}  // namespace qyx::acpi_config
