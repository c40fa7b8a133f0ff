// The platform around SmbiosPnpSmm: a tool command buffer, an SMBIOS table and four GPNV areas.
#pragma once

#include "board/defaults/flash_layout.h"
#include "platform/uefi/smbios.h"
#include "smm/smbios_pnp/smbios_pnp.h"
#include "tests/support/board/board.h"

namespace qyx::smbios_pnp {

using test::Blob;

inline constexpr uint64_t GpnvFlash = board::flash_layout::WriteWindow.base;
inline constexpr OemGpnvEntry GpnvAreas[] = {
    {0, GpnvFlash + 0x0FF0, 0x20},  // Across two erase blocks.
    {1, GpnvFlash + 0x3000, 0x08},
    {9, GpnvFlash + 0x5000, 0x08},  // Listed before its handle's slot, so never found.
    {2, GpnvFlash + 0xFFFC, 0x08},  // Across two 64 KB blocks, and found after its slot.
};

inline EFI_STATUS SupplyGpnvAreas(std::span<const OemGpnvEntry>& areas) {
  areas = GpnvAreas;
  return EFI_MEDIA_CHANGED;
}

class PnpPlatform {
 public:
  static constexpr uint32_t BufferSize = 32 * KiB;

  explicit PnpPlatform(test::TestBed& bed) : bed_(bed) {
    test::StartBoardServices(bed);
    const auto memory = bed.memory.AllocateLow(BufferSize + 4 * KiB);
    base = AlignUp(test::AddressOf(memory), 4 * KiB);
    buffer = memory.subspan(base - test::AddressOf(memory), BufferSize);
    CommandBuffer() = {base, BufferSize};
    bed.smmProtocols.Install(tool_);
    legacyRegion = bed.hardware.Map(board::BusSpace::Memory, 0xF0000, 64 * KiB);

    // Garbage follows the end-of-table structure.
    const Blob whole = test::Join(structures[0], structures[1], structures[2], Blob(9, 4), Blob(2));
    table = Place(whole);
    entryPoint2 = reinterpret_cast<SMBIOS_TABLE_ENTRY_POINT*>(
        Place(SMBIOS_TABLE_ENTRY_POINT{.AnchorString = {'_', 'S', 'M', '_'},
                                       .MaxStructureSize = 0x123,
                                       .TableLength = 28,
                                       .TableAddress = test::AddressOf(table),
                                       .NumberOfSmbiosStructures = 3,
                                       .SmbiosBcdRevision = 0x28})
            .data());
    entryPoint3 = reinterpret_cast<SMBIOS_TABLE_3_0_ENTRY_POINT*>(
        Place(SMBIOS_TABLE_3_0_ENTRY_POINT{.AnchorString = {'_', 'S', 'M', '3', '_'},
                                           .TableMaximumSize = static_cast<uint32_t>(whole.size()),
                                           .TableAddress = test::AddressOf(table)})
            .data());
    VERIFY(Succeeded(BootServices().InstallConfigurationTable(&SMBIOS_TABLE_GUID, entryPoint2)));
    VERIFY(Succeeded(BootServices().InstallConfigurationTable(&SMBIOS3_TABLE_GUID, entryPoint3)));
  }

  EFI_STATUS Load() {
    const auto entry = [this] { return SmbiosPnpEntry(settings); };
    TRY(bed_.LoadDxe(entry));
    return bed_.LoadSmm(entry);
  }

  void Boot() {
    VERIFY(Succeeded(Load()));
    bed_.LockSmm();
    bed_.ReadyToBoot();
    bed_.ExitBootServices();
  }

  void StartLegacySystem() {
    bed_.RunInSmi(
        [&] { bed_.smmProtocols.Install(EDKII_SMM_LEGACY_BOOT_PROTOCOL::Guid, nullptr); });
  }

  void Put(size_t offset, const auto& value) {
    std::ranges::copy(test::BlobOf(value), &buffer[offset]);
  }
  template <typename T = uint16_t>
  T Get(size_t offset) const {
    return test::RecordAt<T>(buffer, offset);
  }

  // As a flat caller, with the block at the start of the buffer.
  uint64_t Call(const auto& block) {
    Put(0, block);
    return CallAt(base);
  }
  uint64_t CallAt(uint32_t block) {
    return bed_.RaiseSmi(SmbiosPnpSwSmi, {.rbx = FlatCallerSignature, .rsi = block}).rax;
  }

  // Its answers are 16 bytes apart.
  static GetInformationBlock InformationTo(FarPointer at) {
    return {{.function = PnpFunction::GetInformation}, at, at + 16, at + 32, at + 48, at + 64};
  }

  static AddressRange Smram() {
    return {test::AddressOf(test::FakeMemory::Smram()), test::FakeMemory::Smram().size()};
  }

  Settings settings;
  uint32_t base;
  std::span<uint8_t> buffer;
  std::span<uint8_t> legacyRegion;

  // Handle 0 is not the first.
  const std::array<Blob, 3> structures{Blob{1, 6, 0x00, 0x01, 0, 0, 'a', 0, 'b', 'c', 0, 0},
                                       Blob{0, 8, 0x00, 0x00, 1, 2, 3, 4, 0, 0},
                                       Blob{127, 4, 0xFF, 0xFE, 0, 0}};
  std::span<uint8_t> table;
  SMBIOS_TABLE_ENTRY_POINT* entryPoint2;
  SMBIOS_TABLE_3_0_ENTRY_POINT* entryPoint3;

 private:
  // The protocol's members take no `This`.
  static AddressRange& CommandBuffer() {
    static AddressRange range;
    return range;
  }
  static BOOLEAN EFIAPI IsInCommandBuffer(uint64_t address, uint64_t size) {
    return size != 0 && CommandBuffer().Contains({address, size});
  }

  std::span<uint8_t> Place(const auto& value) {
    const Blob bytes = test::BlobOf(value);
    const auto memory = bed_.memory.AllocateLow(bytes.size());
    std::ranges::copy(bytes, memory.begin());
    return memory;
  }

  test::TestBed& bed_;
  ToolSmiProtocol tool_{.IsInCommandBuffer = IsInCommandBuffer};
};

}  // namespace qyx::smbios_pnp
