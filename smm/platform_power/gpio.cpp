#include "smm/platform_power/gpio.h"

#include "library/chipset/chipset.h"

namespace qyx::platform_power {
namespace {

using pch_gpio::Group;

constexpr uint32_t OutputState = Bit(0);  // Of a pad's first configuration dword.

pch_gpio::Layout LayoutOf(PchSeries series) {
  if (series == PchSeries::Unknown)
    return {};
  return series == PchSeries::H ? pch_gpio::HLayout : pch_gpio::LpLayout;
}

bool IsLock(GpioRegister name) { return name == &Group::configLock || name == &Group::outputLock; }

bool IsGuardedByConfigLock(GpioRegister name) {
  return name == &Group::gpeEnable || name == &Group::smiEnable || name == &Group::nmiEnable;
}

}  // namespace

Gpio::Gpio(const GpioSettings& settings) : settings_(settings), layout_(LayoutOf(GetPchSeries())) {}

Result<const Group*> Gpio::Find(GpioGroup group) const {
  const unsigned index = std::to_underlying(group) - (unsigned{layout_.chipId} << 8);
  if (index >= layout_.groups.size())
    return EFI_INVALID_PARAMETER;
  return &layout_.groups[index];
}

Result<const Group*> Gpio::Find(GpioPad pad) const {
  const Group* group = TRY(Find(pad.Group()));
  if (pad.Number() >= group->padCount)
    return EFI_INVALID_PARAMETER;
  return group;
}

Result<Gpio::Location> Gpio::Locate(GpioGroup group, unsigned dword, GpioRegister name) const {
  const Group& row = *TRY(Find(group));
  if (dword >= DivideRoundingUp(row.padCount, pch_gpio::PadsPerDword))
    return EFI_INVALID_PARAMETER;
  if (row.*name == pch_gpio::None)
    return EFI_UNSUPPORTED;
  const size_t stride = IsLock(name) ? pch_gpio::LockStride : sizeof(uint32_t);
  return Location{static_cast<uint8_t>(row.port),
                  static_cast<uint16_t>(row.*name + dword * stride)};
}

Result<Gpio::Obstacle> Gpio::FindObstacle(GpioGroup group, unsigned dword, GpioRegister lock,
                                          uint32_t pads) const {
  const Location location = TRY(Locate(group, dword, lock));
  return Obstacle{location, Pcr(location.port, location.offset).Read() & pads};
}

Result<bool> Gpio::IsHostOwned(GpioPad pad) const {
  constexpr unsigned OwnersPerDword = 8;
  const Group& group = *TRY(Find(pad));
  const BitField owner{pad.Number() % OwnersPerDword * 4, 2};
  const uint16_t offset = group.padOwner + pad.Number() / OwnersPerDword * sizeof(uint32_t);
  return owner.Get(Pcr(group.port, offset).Read()) == 0;
}

Result<uint32_t> Gpio::ReadGroupRegister(GpioGroup group, unsigned dword, GpioRegister name) const {
  const Location location = TRY(Locate(group, dword, name));
  return Pcr(location.port, location.offset).Read();
}

Result<bool> Gpio::ReadPadRegisterBit(GpioPad pad, GpioRegister name) const {
  TRY(Find(pad));
  return (TRY(ReadGroupRegister(pad.Group(), pad.Dword(), name)) & pad.Mask()) != 0;
}

EFI_STATUS Gpio::WriteLock(Location lock, uint32_t keep, uint32_t set) const {
  const SidebandRequest request{.port = lock.port,
                                .offset = lock.offset,
                                .opcode = SidebandOpcode::GpioLockUnlock,
                                .data = (Pcr(lock.port, lock.offset).Read() & keep) | set};
  return SidebandMessage(request, settings_.sidebandPollLimit).Status();
}

EFI_STATUS Gpio::WriteUnlocked(Location target, uint32_t keep, uint32_t set,
                               std::initializer_list<Obstacle> obstacles) const {
  EFI_STATUS status = EFI_SUCCESS;
  for (const auto& [lock, bits] : obstacles) {
    if (bits != 0 && Succeeded(status))
      status = WriteLock(lock, ~bits, 0);
  }
  if (Succeeded(status))
    PcrAndThenOr32(target.port, target.offset, keep, set);

  // Also after a failure: a message that timed out may still have opened its lock.
  for (const auto& [lock, bits] : obstacles) {
    const EFI_STATUS locked = bits != 0 ? WriteLock(lock, UINT32_MAX, bits) : EFI_SUCCESS;
    if (Succeeded(status))
      status = locked;
  }
  return status;
}

EFI_STATUS Gpio::WriteGroupRegister(GpioRegister name, GpioGroup group, unsigned dword,
                                    uint32_t keep, uint32_t set) const {
  const Location target = TRY(Locate(group, dword, name));
  if (IsLock(name))
    return WriteLock(target, keep, set);
  if (!IsGuardedByConfigLock(name))
    return WriteUnlocked(target, keep, set, {});
  const Obstacle locked = TRY(FindObstacle(group, dword, &Group::configLock, ~keep | set));
  return WriteUnlocked(target, keep, set, {locked});
}

EFI_STATUS Gpio::WritePadBit(GpioPad pad, GpioRegister name, bool value) const {
  return WriteGroupRegister(name, pad.Group(), pad.Dword(), ~pad.Mask(), value ? pad.Mask() : 0);
}

EFI_STATUS Gpio::WritePadConfigDword(GpioPad pad, unsigned dword, uint32_t keep,
                                     uint32_t set) const {
  const Group& group = *TRY(Find(pad));
  const size_t offset =
      group.padConfig + pad.Number() * pch_gpio::PadConfigStride + dword * sizeof(uint32_t);
  const auto obstacle = [&](GpioRegister lock, uint32_t guardedBits) {
    const bool touched = ((~keep | set) & guardedBits) != 0;
    return FindObstacle(pad.Group(), pad.Dword(), lock, touched ? pad.Mask() : 0);
  };
  const Obstacle config = TRY(obstacle(&Group::configLock, ~OutputState));
  const Obstacle output = TRY(obstacle(&Group::outputLock, OutputState));
  return WriteUnlocked({static_cast<uint8_t>(group.port), static_cast<uint16_t>(offset)}, keep, set,
                       {config, output});
}

EFI_STATUS Gpio::SetPadOutput(GpioPad pad, uint32_t value) const {
  if (value > 1)
    return EFI_INVALID_PARAMETER;
  if (!TRY(IsHostOwned(pad)))
    return EFI_UNSUPPORTED;
  return WritePadConfigDword(pad, 0, ~OutputState, value);
}

}  // namespace qyx::platform_power
