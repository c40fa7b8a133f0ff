#include "board/devices/spi_flash.h"

#include <algorithm>
#include <cstring>

#include "board/devices/nor_flash.h"
#include "board/devices/pch.h"

namespace qyx::board {
namespace {

enum ControllerRegister : uint64_t {
  RegionAccess = Pch::SpiBar + 0x50,
  BiosPrimaryRegion = Pch::SpiBar + 0x58,
  DescriptorControl = Pch::SpiBar + 0xB4,
  DescriptorData = Pch::SpiBar + 0xB8,
};

enum DescriptorSection : uint32_t { MapSection, ComponentSection, RegionSection };
constexpr BitField SectionField{12, 3};
constexpr BitField IndexField{2, 10};
constexpr uint32_t DescriptorSignature = 0x0FF0A55A;

constexpr uint8_t SfdpHeaders[] = {
    'S',  'F',  'D',  'P', 0x00,
    0x01, 0x00, 0xFF,  // Revision 1.0, one table.
    0x00, 0x00, 0x01, 9,   SpiFlash::BasicTableAddress,
    0x00, 0x00, 0xFF,  // It has nine DWORDs.
};
// Erases 4 KB with opcode 0x20, writes pages, and has non-volatile block protection.
constexpr uint32_t BasicFeatures = 0xFFF120E5;

bool CopyOut(std::span<const uint8_t> source, uint32_t offset, std::span<uint8_t> bytes) {
  if (!FitsIn(offset, bytes.size(), source.size()))
    return false;
  std::ranges::copy(source.subspan(offset, bytes.size()), bytes.begin());
  return true;
}

}  // namespace

SpiFlash::SpiFlash() {
  regions.fill(AbsentRegion);
  regions[0] = 0x0000'0000;
  regions[BiosRegion] = 0x0FFF'0400;
  regions[2] = 0x03FF'0001;

  sfdp.fill(0xFF);
  std::ranges::copy(SfdpHeaders, sfdp.begin());
  SetBasicParameter(1, BasicFeatures);
  SetBasicParameter(2, NorFlash::Size * 8 - 1);
}

bool SpiFlash::Access(BusAccess& access) {
  if (access.space != BusSpace::Memory)
    return false;
  if (access.IsWrite()) {
    if (access.address != DescriptorControl)
      return false;
    descriptorControl_ = static_cast<uint32_t>(access.value);
    return true;
  }
  switch (access.address) {
    case RegionAccess:
      access.value = regionAccess;
      return true;
    case BiosPrimaryRegion:
      access.value = regions[BiosRegion];
      return true;
    case DescriptorControl:
      access.value = descriptorControl_;
      return true;
    case DescriptorData:
      access.value = ReadDescriptor();
      return true;
    default:
      return false;
  }
}

bool SpiFlash::ReadSfdp(uint32_t address, std::span<uint8_t> bytes) const {
  return CopyOut(sfdp, address, bytes);
}

bool SpiFlash::ReadJedecId(std::span<uint8_t> bytes) const { return CopyOut(jedecId, 0, bytes); }

void SpiFlash::SetBasicParameter(size_t number, uint32_t value) {
  memcpy(&sfdp[BasicTableAddress + (number - 1) * sizeof value], &value, sizeof value);
}

uint32_t SpiFlash::ReadDescriptor() const {
  const uint32_t index = IndexField.Get(descriptorControl_);
  switch (SectionField.Get(descriptorControl_)) {
    case MapSection:
      return index == 0 ? DescriptorSignature : index == 1 ? (componentCount - 1U) << 8 : 0;
    case ComponentSection:
      return index == 0 ? densities : 0;
    case RegionSection:
      return index < regions.size() ? regions[index] : AbsentRegion;
    default:
      return 0;
  }
}

}  // namespace qyx::board
