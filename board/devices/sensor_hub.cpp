#include "board/devices/sensor_hub.h"

#include <algorithm>

#include "board/devices/plain_register.h"

namespace qyx::board {
namespace {

using namespace ish;

constexpr uint32_t ResetDoorbell = Doorbell(ManagementClass, sizeof(uint32_t), ResetCommand);
constexpr uint32_t ClientDoorbell = Doorbell(ClientClass, 0);
constexpr uint32_t ManagementDoorbell = Doorbell(ManagementClass, 0);

constexpr BitField Length = MePacketHeader::Length;
constexpr uint32_t Complete = MePacketHeader::Complete;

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
  const size_t length = Length.Get(At(OutboundHeader));
  if (At(OutboundDoorbell) == ResetDoorbell) {
    managementAnswers_ = 2;
    managementCommand_ = ResetDoneCommand;
    const bool isSetUp = At(HostCommunication) == (HostReady | HostClockValid) &&
                         At(RemapControl) == RemapEnable && At(ClockFrequency) == ClockHertz;
    if (++resetCount >= 2 && isSetUp)
      At(FirmwareStatus) = FirmwareReady;
  } else if (length <= LargestPayload && At(OutboundDoorbell) == (ClientDoorbell | (length + 4))) {
    managementAnswers_ = 1;
    managementCommand_ = ReceivedCommand;
    echoHeader_ = At(OutboundHeader) & ~Complete;
    echoLength_ = length;
    echoSent_ = 0;
  }
  At(OutboundDoorbell) &= ~Busy;
}

void SensorHub::PostNextMessage() {
  if (managementAnswers_ != 0) {
    --managementAnswers_;
    At(InboundDoorbell) = ManagementCommand.With(ManagementDoorbell, managementCommand_);
  } else if (echoSent_ < echoLength_) {
    const size_t size = std::min(echoLength_ - echoSent_, FragmentSize);
    memcpy(&At(InboundHeader + 4), &At(OutboundHeader + 4 + echoSent_), size);
    echoSent_ += size;
    At(InboundHeader) = Length.With(echoHeader_, size) | (echoSent_ == echoLength_ ? Complete : 0);
    At(InboundDoorbell) = ClientDoorbell | static_cast<uint32_t>(size + 4);
  }
}

}  // namespace qyx::board
