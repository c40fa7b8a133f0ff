#include "board/devices/legacy_devices.h"

#include "board/devices/byte_ports.h"
#include "include/pc_ports.h"
#include "include/power_registers.h"

namespace qyx::board {
namespace {

constexpr uint16_t ClockIndexPort = 0x74;
constexpr uint16_t ClockDataPort = 0x75;
constexpr uint8_t NmiMask = 1 << 7;
constexpr uint8_t ClockRegisterA = 0x0A;
constexpr uint8_t UpdateInProgress = 1 << 7;

constexpr uint8_t WritableControlBits = 0x0F;

}  // namespace

uint8_t SpeakerTimer::Read(uint16_t port) {
  // Only the latched status can be read back, not the count.
  if (port != SpeakerControlPort)
    return mode;
  if ((speakerControl & Channel2Gate) != 0 && microsecondsLeft_ != 0)
    --microsecondsLeft_;
  return speakerControl | (microsecondsLeft_ == 0 ? Channel2Output : 0);
}

void SpeakerTimer::Write(uint16_t port, uint8_t value) {
  if (port == SpeakerControlPort) {
    speakerControl = value & WritableControlBits;
  } else if (port == CounterPort) {
    count = highByteNext_ ? static_cast<uint16_t>(count | value << 8) : value;
    highByteNext_ = !highByteNext_;
    microsecondsLeft_ = count * 1000 / PitTicksPerMillisecond;
  } else if ((value & PitChannelMask) == PitSelectChannel2) {
    mode = value & ~PitChannelMask;
    highByteNext_ = false;
  }
}

bool LegacyDevices::Access(BusAccess& access) {
  if (!present || access.space != BusSpace::Port)
    return false;
  if (access.address == PmTimer.Address() && !access.IsWrite()) {
    pmTimerTicks += pmTimerTicksPerRead;
    access.value = pmTimerTicks & PmTimerMask;
    return true;
  }
  if (access.address == MasterInterruptMask.Address()) {
    if (access.IsWrite())
      masterInterruptMask = static_cast<uint8_t>(access.value);
    access.value = masterInterruptMask;
    return true;
  }
  return AccessBytePorts(speakerTimer, access) || AccessBytePorts(standardCmos, access) ||
         AccessClock(access) || power.Access(access);
}

bool LegacyDevices::AccessClock(BusAccess& access) {
  const uint8_t index = standardCmos.index & ~NmiMask;
  if (access.address == ClockIndexPort && access.IsWrite()) {
    standardCmos.index = (standardCmos.index & NmiMask) | (access.value & ~NmiMask);
    return true;
  }
  if (access.address != ClockDataPort)
    return false;
  if (access.IsWrite()) {
    standardCmos.bytes[index] = static_cast<uint8_t>(access.value);
    return true;
  }
  access.value = standardCmos.bytes[index];
  if (clockUpdateReads != 0 && index < ClockRegisterA)
    access.value = UINT8_MAX;
  if (clockUpdateReads != 0 && index == ClockRegisterA) {
    access.value |= UpdateInProgress;
    --clockUpdateReads;
  }
  return true;
}

}  // namespace qyx::board
