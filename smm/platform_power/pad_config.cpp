// Applies a `PadConfig`. Most of its fields have a lowest bit that only says "given".
#include <array>

#include "smm/platform_power/gpio.h"

namespace qyx::platform_power {
namespace {

using pch_gpio::Group;

// Of the first word.
constexpr BitField PadMode{0, 5};
constexpr uint32_t GpioMode = 1;
constexpr uint32_t OwnerGiven = Bit(5);
constexpr uint32_t OwnedByDriver = Bit(6);
constexpr BitField Direction{7, 3};
constexpr uint32_t OutputDisabled = Bit(8);
constexpr uint32_t RoutingGiven = Bit(15);
constexpr uint32_t RouteToNmi = Bit(16);
constexpr uint32_t RouteToSmi = Bit(17);
constexpr uint32_t RouteToSci = Bit(18);
constexpr BitField PowerConfig{24, 8};
constexpr BitField PowerConfigGiven{24, 6};

// Of the second word: two bits for the pad's lock, and two for that of its output.
constexpr BitField LockConfig{9, 4};
constexpr BitField PadLock{0, 2};
constexpr BitField OutputLock{2, 2};
constexpr uint32_t Lock = 1;
constexpr uint32_t Unlock = 3;

// Unless `given` is all zeros, the bits `from` go to a configuration dword of the pad.
struct FieldCopy {
  uint32_t PadConfig::* word;
  BitField given;
  BitField from;
  unsigned dword;
  unsigned position;
};

constexpr FieldCopy FieldCopies[] = {
    {&PadConfig::first, {20, 3}, {21, 2}, 0, 25},   // Level or edge
    {&PadConfig::first, {15, 5}, {16, 4}, 0, 17},   // Routing
    {&PadConfig::first, Direction, {8, 2}, 0, 8},   // Output and input buffers
    {&PadConfig::first, {10, 2}, {11, 1}, 0, 23},   // Input inversion
    {&PadConfig::first, {13, 2}, {14, 1}, 0, 0},    // Output state
    {&PadConfig::second, {13, 2}, {14, 1}, 0, 28},  // Input override
    {&PadConfig::first, {0, 4}, {1, 3}, 0, 10},     // Mode
    {&PadConfig::second, {0, 5}, {1, 4}, 1, 10},    // Termination
};

constexpr BitField ResetSource{30, 2};  // Of the pad's first dword.

constexpr std::pair<GpioRegister, uint32_t> InterruptEnables[] = {
    {&Group::gpeEnable, RouteToSci},
    {&Group::nmiEnable, RouteToNmi},
    {&Group::smiEnable, RouteToSmi},
};

struct DwordChange {
  void Put(BitField field, uint32_t value) {
    keep = field.With(keep, 0);
    set = field.With(set, value);
  }

  uint32_t keep = UINT32_MAX;
  uint32_t set = 0;
};
using PadChanges = std::array<DwordChange, 3>;

enum class Well : uint8_t { Primary, DeepSleep };

bool Routes(PadConfig config, uint32_t route) {
  return (config.first & RoutingGiven) != 0 && (config.first & route) != 0;
}

Result<uint32_t> ResetSourceOf(uint32_t powerConfig, Well well) {
  enum : uint32_t { ResumeReset = 1, HostDeepReset = 3, PlatformReset = 5, DeepSleepReset = 7 };
  if (powerConfig == ResumeReset)
    return well == Well::DeepSleep ? 3 : 0;
  if (powerConfig == HostDeepReset)
    return 1;
  if (powerConfig == PlatformReset)
    return 2;
  if (powerConfig == DeepSleepReset && well == Well::DeepSleep)
    return 0;
  return EFI_INVALID_PARAMETER;
}

Result<PadChanges> ChangesOf(PadConfig config, Well well) {
  PadChanges changes;
  if (PowerConfigGiven.Get(config.first) != 0)
    changes[0].Put(ResetSource, TRY(ResetSourceOf(PowerConfig.Get(config.first), well)));
  for (const FieldCopy& copy : FieldCopies) {
    if (const uint32_t word = config.*copy.word; copy.given.Get(word) != 0)
      changes[copy.dword].Put({copy.position, copy.from.width}, copy.from.Get(word));
  }
  return changes;
}

uint32_t LockRequestOf(PadConfig config) {
  const uint32_t request = LockConfig.Get(config.second);
  const bool isOutput = PadMode.Get(config.first) == GpioMode && Direction.Get(config.first) != 0 &&
                        (config.first & OutputDisabled) == 0;
  return isOutput && OutputLock.Get(request) == 0 ? OutputLock.With(request, Lock) : request;
}

}  // namespace

EFI_STATUS Gpio::SetGpioPadConfig(GpioPad pad, PadConfig config) const {
  if (!IsHostOwned(pad).ValueOr(false))
    return EFI_UNSUPPORTED;
  // The operating system could not enable the event of a pad that is locked.
  if (Routes(config, RouteToSci) && PadLock.Get(LockConfig.Get(config.second)) != Unlock)
    return EFI_INVALID_PARAMETER;
  const Group* group = TRY(Find(pad));
  for (const auto& [enable, route] : InterruptEnables) {
    if (Routes(config, route) && group->*enable == pch_gpio::None)
      return EFI_UNSUPPORTED;
  }

  const bool sleepsDeep = group == &layout_.groups[layout_.deepSleepGroup];
  const PadChanges changes = TRY(ChangesOf(config, sleepsDeep ? Well::DeepSleep : Well::Primary));
  for (unsigned dword = 0; dword < changes.size(); ++dword)
    TRY(WritePadConfigDword(pad, dword, changes[dword].keep, changes[dword].set));

  if (Routes(config, RouteToSmi))
    TRY(WritePadBit(pad, &Group::hostSoftwareOwner, true));
  else if ((config.first & OwnerGiven) != 0)
    TRY(WritePadBit(pad, &Group::hostSoftwareOwner, (config.first & OwnedByDriver) != 0));

  for (const auto& [enable, route] : InterruptEnables) {
    if ((config.first & RoutingGiven) != 0 && group->*enable != pch_gpio::None)
      TRY(WritePadBit(pad, enable, Routes(config, route)));
  }

  if (LockConfig.Get(config.second) == 0 || settings_.padLockService == nullptr)
    return EFI_SUCCESS;
  return settings_.padLockService(pad, LockRequestOf(config));
}

}  // namespace qyx::platform_power
