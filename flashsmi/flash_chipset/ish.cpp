#include "flashsmi/flash_chipset/ish.h"

#include "library/chipset/timer.h"
#include "platform/hardware/pci.h"

namespace qyx::flash_chipset {
namespace {

constexpr PciFunction IshFunction{0, 18, 0};
constexpr uint16_t PchHDeviceId = 0x43FC;
constexpr uint16_t PchLpDeviceId = 0xA0FC;
constexpr uint32_t RegisterBytes = 4 * KiB;
constexpr uint64_t UnassignedBar = 0xFFFFF000;

// Offsets from the BAR.
constexpr uint32_t FirmwareStatus = 0x34;
constexpr uint32_t HostCommunication = 0x38;
constexpr uint32_t OutboundDoorbell = 0x48;
constexpr uint32_t InboundDoorbell = 0x54;
constexpr uint32_t InboundHeader = 0x60;
constexpr uint32_t InboundPayload = 0x64;
constexpr uint32_t OutboundHeader = 0xE0;
constexpr uint32_t OutboundPayload = 0xE4;
constexpr uint32_t RemapControl = 0x368;
constexpr uint32_t ClockFrequency = 0x36C;

constexpr uint32_t FirmwareReady = 0xF000;
constexpr uint32_t HostReady = Bit(7);
constexpr uint32_t HostClockValid = Bit(1);
constexpr uint32_t RemapEnable = Bit(0);
constexpr uint32_t ClockHertz = 24'000'000;

// In both doorbells.
constexpr uint32_t Busy = Bit(31);
constexpr BitField DoorbellLength{0, 10};
constexpr BitField MessageClass{10, 4};
constexpr BitField ManagementCommand{16, 4};
constexpr uint32_t ClientClass = 1;
constexpr uint32_t ManagementClass = 3;
constexpr uint32_t ReceivedCommand = 2;
constexpr uint32_t ResetCommand = 3;
constexpr uint32_t ResetId = 1;

constexpr size_t LargestPayload = 124;
constexpr int Polls = 1000;
constexpr uint64_t PollMicroseconds = 1000;

constexpr uint32_t Doorbell(uint32_t messageClass, size_t length, uint32_t command = 0) {
  return ManagementCommand.With(MessageClass.With(DoorbellLength.With(Busy, length), messageClass),
                                command);
}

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
    if (const uint16_t id = IshFunction.Config16(pci::DeviceId).Read();
        id != PchHDeviceId && id != PchLpDeviceId)
      return EFI_DEVICE_ERROR;
    const uint64_t bar = AlignDown(IshFunction.Config32(pci::Bar0).Read(), RegisterBytes);
    // The operating system can move the registers anywhere.
    if (bar == 0 || bar == UnassignedBar || !smram.IsOutside({bar, RegisterBytes}))
      return EFI_NOT_READY;
    IshFunction.Config16(pci::Command).Or(pci::CommandMemorySpace);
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
