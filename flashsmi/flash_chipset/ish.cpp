#include "flashsmi/flash_chipset/ish.h"

#include "include/sensor_hub_mailbox.h"
#include "library/chipset/timer.h"
#include "platform/hardware/pci.h"

namespace qyx::flash_chipset {
namespace {

using namespace ish;

constexpr uint64_t UnassignedBar = 0xFFFFF000;
constexpr uint64_t InboundPayload = InboundHeader + sizeof(uint32_t);
constexpr uint64_t OutboundPayload = OutboundHeader + sizeof(uint32_t);
constexpr uint32_t ResetId = 1;

constexpr int Polls = 1000;
constexpr uint64_t PollMicroseconds = 1000;

EFI_STATUS Poll(auto condition) {
  for (int poll = 0; !condition(); ++poll) {
    if (poll == Polls)
      return EFI_TIMEOUT;
    PmTimerStall(PollMicroseconds);
  }
  return EFI_SUCCESS;
}

class Mailbox {
 public:
  static Result<Mailbox> IshInit(const SmramMap& smram) {
    if (const uint16_t id = Function.Config16(pci::DeviceId).Read();
        id != PchHDeviceId && id != PchLpDeviceId)
      return EFI_DEVICE_ERROR;
    const uint64_t bar = AlignDown(Function.Config32(pci::Bar0).Read(), RegisterBytes);
    // The operating system can move the registers anywhere.
    if (bar == 0 || bar == UnassignedBar || !smram.IsOutside({bar, RegisterBytes}))
      return EFI_NOT_READY;
    Function.Config16(pci::Command).Or(pci::CommandMemorySpace);
    return Mailbox{bar};
  }

  EFI_STATUS IshEnsureReady() const {
    if (IsReady())
      return EFI_SUCCESS;
    At(HostCommunication).Or(HostReady);
    At(ClockFrequency).Write(ClockHertz);
    At(RemapControl).Or(RemapEnable);
    At(HostCommunication).Or(HostClockValid);
    if (Failed(ExchangeReset()) || Failed(ExchangeReset()) ||
        Failed(Poll([&] { return IsReady(); })))
      return EFI_DEVICE_ERROR;
    Acknowledge();
    return EFI_SUCCESS;
  }

  EFI_STATUS Send(ByteSpan message, MeRoute route) const {
    if (message.size() > LargestPayload)
      return EFI_UNSUPPORTED;
    TRY(WaitUntilTaken());
    At(OutboundHeader).Write(PacketHeader::For(route, message.size()) | PacketHeader::Complete);
    for (size_t offset = 0; offset < message.size(); offset += sizeof(uint32_t))
      At(OutboundPayload + offset).Write(DwordAt(message, offset));
    At(OutboundDoorbell).Write(Doorbell(ClientClass, sizeof(uint32_t) + message.size()));
    TRY(WaitUntilTaken());
    if (ManagementCommand.Get(TRY(WaitForMessage(ManagementClass))) != ReceivedCommand)
      return EFI_PROTOCOL_ERROR;
    Acknowledge();
    return EFI_SUCCESS;
  }

  EFI_STATUS Receive(MutableByteSpan buffer, size_t& length) const {
    for (size_t fragment = 0; fragment < MostPackets; ++fragment) {
      TRY(WaitForMessage(ClientClass));
      const uint32_t header = At(InboundHeader).Read();
      const size_t payloadLength = PacketHeader::Length.Get(header);
      if (payloadLength > LargestPayload)
        return EFI_PROTOCOL_ERROR;
      AppendPayload(buffer, length, payloadLength,
                    [&](size_t offset) { return At(InboundPayload + offset).Read(); });
      At(InboundDoorbell).Write(0);
      if ((header & PacketHeader::Complete) != 0)
        return length > buffer.size() ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
    }
    return EFI_PROTOCOL_ERROR;
  }

 private:
  explicit Mailbox(uint64_t bar) : bar_(bar) {}

  Mmio32 At(uint64_t offset) const { return Mmio32{bar_ + offset}; }
  bool IsReady() const { return (At(FirmwareStatus).Read() & FirmwareReady) == FirmwareReady; }
  void Acknowledge() const { At(InboundDoorbell).Clear(Busy); }

  EFI_STATUS WaitUntilTaken() const {
    return Poll([&] { return (At(OutboundDoorbell).Read() & Busy) == 0; });
  }

  // Gives the doorbell.
  Result<uint32_t> WaitForMessage(uint32_t messageClass) const {
    TRY(Poll([&] { return (At(InboundDoorbell).Read() & Busy) != 0; }));
    const uint32_t doorbell = At(InboundDoorbell).Read();
    if (MessageClass.Get(doorbell) != messageClass)
      return EFI_PROTOCOL_ERROR;
    return doorbell;
  }

  // The hub answers a reset with two messages.
  EFI_STATUS ExchangeReset() const {
    At(OutboundHeader).Write(ResetId);
    At(OutboundDoorbell).Write(Doorbell(ManagementClass, sizeof ResetId, ResetCommand));
    TRY(WaitUntilTaken());
    for (int answer = 0; answer < 2; ++answer) {
      TRY(WaitForMessage(ManagementClass));
      Acknowledge();
    }
    return EFI_SUCCESS;
  }

  uint64_t bar_;
};

}  // namespace

EFI_STATUS IshSend(const SmramMap& smram, ByteSpan message, MeRoute route) {
  const auto mailbox = Mailbox::IshInit(smram);
  if (!mailbox || Failed(mailbox->IshEnsureReady()))
    return EFI_TIMEOUT;
  return mailbox->Send(message, route);
}

EFI_STATUS IshReceive(const SmramMap& smram, MutableByteSpan buffer, size_t& length) {
  return TRY(Mailbox::IshInit(smram)).Receive(buffer, length);
}

}  // namespace qyx::flash_chipset
