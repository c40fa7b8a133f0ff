#include "tables/acpi_config/pch_devices.h"

#include <span>

#include "library/chipset/chipset.h"
#include "platform/runtime/bits.h"

namespace qyx::acpi_config {
namespace {

constexpr PciFunction SerialGroupA[] = {{0, 21, 0}, {0, 21, 1}, {0, 21, 2}, {0, 21, 3},
                                        {0, 25, 0}, {0, 25, 1}, {0, 16, 0}, {0, 16, 1}};
constexpr PciFunction SerialGroupBOnPchH[] = {{0, 30, 2}, {0, 30, 3}, {0, 18, 6}, {0, 19, 0},
                                              {0, 19, 1}, {0, 17, 4}, {0, 17, 5}};
constexpr PciFunction SerialGroupB[] = {{0, 30, 2}, {0, 30, 3}, {0, 18, 6}, {0, 19, 0},
                                        {0, 19, 1}, {0, 19, 2}, {0, 19, 3}};
constexpr PciFunction SerialGroupC[] = {{0, 30, 0}, {0, 30, 1}, {0, 25, 2}, {0, 17, 0},
                                        {0, 17, 1}, {0, 17, 2}, {0, 17, 3}};

// Where each group's enable bytes start in "PchSetup".
constexpr size_t SerialGroupSetupOffsets[] = {1613, 1576, 1585};

// A function, and the platform setup byte that counts as 0 without it.
struct OptionalDevice {
  PciFunction function;
  size_t setupByte;
};

constexpr OptionalDevice OptionalDevices[] = {
    {{0, 5, 0}, 52},     // Image processor.
    {{0, 8, 0}, 53},     // Neural accelerator.
    {{0, 6, 0}, 1944},   // The processor's PCI Express port.
    {{0, 2, 0}, 38},     // Graphics.
    {PchSata, 39},       // SATA.
    {{0, 31, 3}, 49},    // Audio.
    {{0, 20, 0}, 48},    // USB.
    {{0, 22, 0}, 54},    // Management engine.
    {{0, 22, 4}, 2398},  // Its third host interface.
};
constexpr OptionalDevice VolumeManagement{{0, 14, 0}, 2260};

bool HasDeviceId(PciFunction function) { return function.Config16(pci::DeviceId).Read() != 0xFFFF; }

bool PciDeviceHasFunction(uint8_t device) {
  for (uint8_t function = 1; function < 8; ++function) {
    if (HasDeviceId({0, device, function}))
      return true;
  }
  return false;
}

// The LAN controller needs its fuse, and a region of its own in the flash.
bool HasLanController() {
  constexpr Mmio32 FuseDisable{GetPwrmBase() + 0x1E44};
  constexpr uint32_t LanDisabled = Bit(0);
  constexpr uint32_t LanRegionRegister = 0x60;
  constexpr uint32_t UnusedRegion = 0x7FFF;
  if ((FuseDisable.Read() & LanDisabled) != 0)
    return false;
  const uint64_t spiBar = AlignDown(PchSpi.Config32(pci::Bar0).Read(), 4 * KiB);
  return Mmio32{spiBar + LanRegionRegister}.Read() != UnusedRegion;
}

std::span<const PciFunction> ControllersOf(SerialGroup group) {
  if (group == SerialGroup::A)
    return SerialGroupA;
  if (group == SerialGroup::B)
    return IsPchH() ? SerialGroupBOnPchH : SerialGroupB;
  return SerialGroupC;
}

uint8_t SerialControllerEnable(const SetupCopies& setup, SerialGroup group, uint8_t index) {
  const uint8_t choice = setup.pch[SerialGroupSetupOffsets[std::to_underlying(group)] + index];
  return choice == 0 && SerialControllerKeptOn(group, index) ? 1 : choice;
}

}  // namespace

void ApplyDevicePresenceAdjustments(SetupCopies& setup) {
  auto& p = setup.platform;
  if (IsPchH())
    p[45] = p[46] = p[50] = 0;
  for (const OptionalDevice& device : OptionalDevices) {
    if (!device.function.IsPresent())
      p[device.setupByte] = 0;
  }
  if (setup.pch[1130] == 0)
    p[56] = p[57] = 0;
  else if (setup.pch[1132] != 2)
    p[57] = 0;
  if (!HasDeviceId(VolumeManagement.function))
    p[VolumeManagement.setupByte] = 0;
  if (!HasLanController())
    p[55] = 0;
}

uint64_t BuildDeviceEnableMask(const SetupCopies& setup) {
  const auto& p = setup.platform;
  const auto& pch = setup.pch;
  const auto& sa = setup.sa;
  auto a = [&](uint8_t index) { return SerialControllerEnable(setup, SerialGroup::A, index); };
  auto b = [&](uint8_t index) { return SerialControllerEnable(setup, SerialGroup::B, index); };
  auto c = [&](uint8_t index) { return SerialControllerEnable(setup, SerialGroup::C, index); };
  auto both = [](uint8_t first, uint8_t second) { return first != 0 && second != 0; };

  // A single byte is shifted in whole, so a value above 1 reaches the next bits. The ASL expects
  // it.
  const struct {
    unsigned bit;
    int value;
  } terms[] = {
      {0, pch[72] == 1 ? p[39] & 3 : 0},
      {2, both(c(0), p[40])},
      {3, both(c(1), p[40])},
      {4, p[1946]},
      {5, both(a(0), p[41])},
      {6, both(a(1), p[42])},
      {7, p[48]},
      {8, both(pch[1231], p[49])},
      {9, p[38]},
      {10, p[37]},
      {13, both(a(2), p[43])},
      {14, both(a(3), p[44])},
      {15, both(a(4), p[45])},
      {16, both(a(5), p[46])},
      {17, both(c(2), p[40])},
      {18, both(b(0), p[47])},
      {19, both(b(1), p[47])},
      {20, both(b(2), p[47])},
      {21, both(sa[138], p[52])},
      {22, p[54]},
      {23, both(pch[9], p[55])},
      {24, p[2397]},
      {25, p[56]},
      {26, p[57]},
      {27, pch[1234] == 0 ? p[49] : 0},
      {28, a(6)},
      {29, p[58]},
      {30, both(sa[137], p[53])},
      {31, p[2260]},
      {32, p[2390]},
      {33, p[2398]},
  };
  uint64_t mask = 0;
  for (const auto& term : terms)
    mask |= static_cast<uint64_t>(term.value) << term.bit;
  return mask;
}

std::optional<uint8_t> ReadSataConfigByte() {
  constexpr uint16_t PortsPresent = 0x96;
  if (!HasDeviceId(PchSata))
    return std::nullopt;
  return PchSata.Config8(PortsPresent).Read();
}

PciFunction SerialController(SerialGroup group, uint8_t index) {
  const auto controllers = ControllersOf(group);
  return index < controllers.size() ? controllers[index]
                                    : PciFunction{0, NoSuchController, NoSuchController};
}

bool SerialControllerKeptOn(SerialGroup group, uint8_t index) {
  const PciFunction controller = SerialController(group, index);
  return controller.function == 0 && PciDeviceHasFunction(controller.device);
}

}  // namespace qyx::acpi_config
