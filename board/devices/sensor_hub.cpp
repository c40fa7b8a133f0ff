#include "board/devices/sensor_hub.h"

#include <algorithm>

#include "board/devices/plain_register.h"

namespace qyx::board {
namespace {

constexpr size_t FirmwareStatus = 0x34;
constexpr size_t HostCommunication = 0x38;
constexpr size_t OutboundDoorbell = 0x48;
constexpr size_t InboundDoorbell = 0x54;
constexpr size_t InboundMessage = 0x60;
constexpr size_t OutboundMessage = 0xE0;
constexpr size_t RemapControl = 0x368;
constexpr size_t ClockFrequency = 0x36C;

constexpr uint32_t Busy = Bit(31);
constexpr uint32_t ResetDoorbell = 0x80030C04;
constexpr uint32_t ClientDoorbell = 0x80000400;
constexpr uint32_t ManagementDoorbell = 0x80000C00;
constexpr BitField Command{16, 4};
constexpr uint32_t ReceivedCommand = 2;
constexpr uint32_t ResetDoneCommand = 4;

constexpr BitField Length{16, 9};
constexpr uint32_t Complete = Bit(31);
constexpr size_t LargestPayload = 124;

}  // namespace

bool SensorHub::Access(BusAccess& access) {
  if ((config.Get<uint16_t>(pci::Command) & pci::CommandMemorySpace) == 0 ||
      !AccessPlainRegister(access, BusSpace::Memory, Bar, registers_))
    return config.Access(access);
  if (answers && (At(OutboundDoorbell) & Busy) != 0)
    TakeMessage();
  if ((At(InboundDoorbell) & Busy) == 0)
    PostNextMessage();
  return true;
}

void SensorHub::TakeMessage() {
  const size_t length = Length.Get(At(OutboundMessage));
  if (At(OutboundDoorbell) == ResetDoorbell) {
    managementAnswers_ = 2;
    managementCommand_ = ResetDoneCommand;
    const bool isSetUp = At(HostCommunication) == (Bit(7) | Bit(1)) && At(RemapControl) == 1 &&
                         At(ClockFrequency) == 24'000'000;
    if (++resetCount >= 2 && isSetUp)
      At(FirmwareStatus) = 0xF000;
  } else if (length <= LargestPayload && At(OutboundDoorbell) == (ClientDoorbell | (length + 4))) {
    managementAnswers_ = 1;
    managementCommand_ = ReceivedCommand;
    echoHeader_ = At(OutboundMessage) & ~Complete;
    echoLength_ = length;
    echoSent_ = 0;
  }
  At(OutboundDoorbell) &= ~Busy;
}

void SensorHub::PostNextMessage() {
  if (managementAnswers_ != 0) {
    --managementAnswers_;
    At(InboundDoorbell) = Command.With(ManagementDoorbell, managementCommand_);
  } else if (echoSent_ < echoLength_) {
    const size_t size = std::min(echoLength_ - echoSent_, FragmentSize);
    memcpy(&At(InboundMessage + 4), &At(OutboundMessage + 4 + echoSent_), size);
    echoSent_ += size;
    At(InboundMessage) = Length.With(echoHeader_, size) | (echoSent_ == echoLength_ ? Complete : 0);
    At(InboundDoorbell) = ClientDoorbell | static_cast<uint32_t>(size + 4);
  }
}

}  // namespace qyx::board
