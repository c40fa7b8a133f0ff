// The input is one call of SMI 0x47: a `Header`, the SMBIOS table, and the command buffer's start.
// Any 32-bit word of the form 0xB000xxxx stands for that offset in the command buffer, and one of
// the form 0x5000xxxx for that offset from a page before SMRAM. The bed aborts at any access to
// memory that nobody owns, and that includes SMRAM.
#include "tests/smm/smbios_pnp/pnp_platform.h"

using namespace qyx;
using namespace qyx::smbios_pnp;

namespace {

struct Header {
  uint32_t ebx, ecx, esi, edi, ss;
  int8_t tableOffset;  // Unless it is 0, the table is said to lie this far from SMRAM's start.
  uint8_t only3x;
  std::array<uint8_t, 38> table;
};

void Relocate(MutableByteSpan bytes, uint32_t buffer) {
  for (size_t offset = 0; FitsIn(offset, sizeof(uint32_t), bytes.size()); offset += 2) {
    const uint32_t word = *ReadAt<uint32_t>(bytes, offset);
    if (word >> 16 != 0xB000 && word >> 16 != 0x5000)
      continue;
    const uint32_t origin = word >> 16 == 0xB000 ? buffer : PnpPlatform::Smram().base - 4 * KiB;
    VERIFY(Succeeded(WriteAt(bytes, offset, origin + (word & UINT16_MAX))));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::TestBed bed;
  PnpPlatform platform{bed};
  Blob input(data, data + size);
  input.resize(sizeof(Header) + PnpPlatform::BufferSize);
  Relocate(std::span{input}.first(std::min(size, input.size())), platform.base);
  const auto header = test::RecordAt<Header>(input);

  platform.settings.oemGpnvAreas = SupplyGpnvAreas;
  if (header.only3x != 0)
    platform.settings.entryPoints = Settings::ProvidesEntryPoint3;
  platform.Boot();
  std::ranges::copy(header.table, platform.table.begin());
  const uint64_t smram = PnpPlatform::Smram().base;
  bed.hardware.Map(board::BusSpace::Memory, smram - 4 * KiB, 4 * KiB);
  if (header.tableOffset != 0) {
    platform.entryPoint2->TableAddress = smram + header.tableOffset;
    platform.entryPoint3->TableAddress = smram + header.tableOffset;
  }
  platform.Put(0, std::span{input}.subspan(sizeof header));

  bed.hardware.trace.clear();
  bed.smm.cpus[0][EFI_SMM_SAVE_STATE_REGISTER_SS] = header.ss;
  bed.RaiseSmi(SmbiosPnpSwSmi,
               {.rbx = header.ebx, .rcx = header.ecx, .rsi = header.esi, .rdi = header.edi});

  const AddressRange buffer{platform.base, PnpPlatform::BufferSize};
  for (const board::BusAccess& access : bed.hardware.trace) {
    // The flash service has registers of its own.
    if (access.IsWrite() && access.space == board::BusSpace::Memory &&
        access.address < PciExpressBase)
      VERIFY(buffer.Contains(access.address));
  }
  return 0;
}
