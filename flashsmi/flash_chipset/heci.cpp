#include "flashsmi/flash_chipset/heci.h"

#include "flashsmi/flash_chipset/ish.h"
#include "flashsmi/flash_chipset/me_failures.h"
#include "flashsmi/flash_chipset/me_send_filter.h"
#include "flashsmi/flash_chipset/me_status.h"
#include "flashsmi/flash_chipset/timeout.h"
#include "include/me_host_interface.h"
#include "platform/hardware/pci.h"

namespace qyx::flash_chipset {
namespace {

using namespace heci;

constexpr BitField BarType{1, 2};
constexpr uint32_t BarIs64Bit = 2;

constexpr uint32_t ReadyMicroseconds = 15'000'000;
constexpr uint32_t PacketMicroseconds = 5'000'000;
// The most whole DWORDs that a header can announce.
constexpr size_t LargestPayload = 508;

uint32_t FilledSlots(uint32_t control) {
  return static_cast<uint8_t>(WritePointer.Get(control) - ReadPointer.Get(control));
}

bool HasOverflowed(uint32_t control) { return FilledSlots(control) > Depth.Get(control); }

// The registers of one function.
class Registers {
 public:
  explicit Registers(uint64_t bar)
      : writeWindow_(bar + WriteWindow),
        hostControl_(bar + HostControl),
        readWindow_(bar + ReadWindow),
        meControl_(bar + MeControl) {}

  bool HeciWaitMeReady(uint32_t microseconds = 0) const {
    Timeout{microseconds}.WaitFor([&] { return (meControl_.Read() & (Ready | Reset)) != 0; });
    return (meControl_.Read() & (Ready | Reset)) == Ready;
  }

  EFI_STATUS Restart() const {
    if ((hostControl_.Read() & Reset) == 0)
      hostControl_.Or(Reset | InterruptGenerate);
    Timeout timeout{ReadyMicroseconds};
    if (!timeout.WaitFor([&] { return (hostControl_.Read() & Ready) == 0; }) ||
        !timeout.WaitFor([&] { return (meControl_.Read() & Ready) != 0; }))
      return EFI_TIMEOUT;
    hostControl_.AndThenOr(~Reset, Ready | InterruptGenerate);
    return EFI_SUCCESS;
  }

  EFI_STATUS SendMessage(ByteSpan message, MeRoute route) const {
    const uint32_t depth = Depth.Get(hostControl_.Read());
    // The header takes one slot.
    if (depth < 2)
      return EFI_DEVICE_ERROR;
    const size_t capacity = std::min((depth - 1) * sizeof(uint32_t), LargestPayload);
    do {
      const ByteSpan payload = message.first(std::min(message.size(), capacity));
      message = message.subspan(payload.size());
      const uint32_t complete = message.empty() ? PacketHeader::Complete : 0;
      TRY(SendPacket(PacketHeader::For(route, payload.size()) | complete, payload));
    } while (!message.empty());
    return EFI_SUCCESS;
  }

  EFI_STATUS ReceiveMessage(ReceiveMode mode, MutableByteSpan buffer, size_t& length) const {
    for (size_t packet = 0; packet < MostPackets; ++packet) {
      const bool waits = mode == ReceiveMode::Blocking || packet != 0;
      const uint32_t header = TRY(ReceivePacket(waits ? PacketMicroseconds : 0, buffer, length));
      if ((header & PacketHeader::Complete) != 0)
        return length > buffer.size() ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
    }
    return EFI_DEVICE_ERROR;
  }

 private:
  EFI_STATUS SendPacket(uint32_t header, ByteSpan payload) const {
    const auto hasRoom = [&] {
      const uint32_t control = hostControl_.Read();
      return FilledSlots(control) + 1 + DwordsFor(payload.size()) <= Depth.Get(control);
    };
    if (HasOverflowed(hostControl_.Read()))
      return EFI_DEVICE_ERROR;
    if (!Timeout{PacketMicroseconds}.WaitFor(hasRoom))
      return EFI_TIMEOUT;
    writeWindow_.Write(header);
    for (size_t offset = 0; offset < payload.size(); offset += sizeof(uint32_t))
      writeWindow_.Write(DwordAt(payload, offset));
    hostControl_.Or(InterruptGenerate);
    return HeciWaitMeReady() ? EFI_SUCCESS : EFI_NOT_READY;
  }

  // Gives the packet's header.
  Result<uint32_t> ReceivePacket(uint32_t microseconds, MutableByteSpan buffer,
                                 size_t& length) const {
    if (!WaitForSlots(1, microseconds))
      return EFI_NO_RESPONSE;
    const uint32_t control = meControl_.Read();
    if (HasOverflowed(control))
      return EFI_DEVICE_ERROR;
    const uint32_t header = readWindow_.Read();
    const size_t payloadLength = PacketHeader::Length.Get(header);
    if (DwordsFor(payloadLength) > Depth.Get(control))
      return EFI_DEVICE_ERROR;
    if (!WaitForSlots(DwordsFor(payloadLength), PacketMicroseconds))
      return EFI_TIMEOUT;
    AppendPayload(buffer, length, payloadLength, [&](size_t) { return readWindow_.Read(); });

    if (!HeciWaitMeReady())
      return EFI_NOT_READY;
    if (FilledSlots(meControl_.Read()) == 0)
      hostControl_.Or(InterruptGenerate | InterruptStatus);
    return header;
  }

  bool WaitForSlots(size_t count, uint32_t microseconds) const {
    return Timeout{microseconds}.WaitFor([&] { return FilledSlots(meControl_.Read()) >= count; });
  }

  Mmio32 writeWindow_;
  Mmio32 hostControl_;
  Mmio32 readWindow_;
  Mmio32 meControl_;
};

}  // namespace

EFI_STATUS Heci::MeSendAndReceive(uint32_t device, MutableByteSpan buffer, size_t length,
                                  size_t& replyLength, MeRoute route) const {
  EFI_STATUS status = HeciSend(device, TRY(Slice(buffer, 0, length)), route);
  if (Succeeded(status))
    status = HeciReceive(device, ReceiveMode::Blocking, buffer, replyLength);
  return ReportMeFailure(MeOperation::SendAndReceive, status);
}

EFI_STATUS Heci::HeciSend(uint32_t device, ByteSpan message, MeRoute route) const {
  if (device == IshDevice)
    return IshSend(smram_, message, route);
  return ReportMeFailure(MeOperation::Send, Send(device, message, route));
}

EFI_STATUS Heci::HeciReceive(uint32_t device, ReceiveMode mode, MutableByteSpan buffer,
                             size_t& length) const {
  length = 0;
  if (device == IshDevice)
    return IshReceive(smram_, buffer, length);
  return ReportMeFailure(MeOperation::Receive, Receive(device, mode, buffer, length));
}

EFI_STATUS Heci::HeciReset(uint32_t device) const {
  const auto bar = HeciGetBar(device);
  return ReportMeFailure(MeOperation::Reset, bar ? Registers{*bar}.Restart() : bar.Status());
}

Result<uint64_t> Heci::HeciGetBar(uint32_t device) const {
  const PciFunction function{0, PciDevice, static_cast<uint8_t>(device)};
  if (device >= IshDevice || function.Config16(pci::DeviceId).Read() == UINT16_MAX)
    return EFI_DEVICE_ERROR;
  const uint32_t low = function.Config32(pci::Bar0).Read();
  const uint64_t high = BarType.Get(low) == BarIs64Bit ? function.Config32(pci::Bar1).Read() : 0;
  const uint64_t bar = high << 32 | AlignDown(low, RegisterBytes);
  if (bar == 0 || !smram_.IsOutside({bar, RegisterBytes}))
    return EFI_DEVICE_ERROR;
  function.Config16(pci::Command).Or(pci::CommandMemorySpace);
  return bar;
}

EFI_STATUS Heci::Send(uint32_t device, ByteSpan message, MeRoute route) const {
  const Registers registers{TRY(HeciGetBar(device))};
  if ((device == MainHeciDevice && !IsMeSendAllowed(message, route)) ||
      GetMeState().ValueOr(MeState::Failed) == MeState::Overridden)
    return EFI_UNSUPPORTED;
  if (!registers.HeciWaitMeReady(ReadyMicroseconds) && Failed(HeciReset(device)))
    return EFI_NOT_READY;
  const EFI_STATUS status = registers.SendMessage(message, route);
  if (Failed(status))
    (void)HeciReset(device);
  return status;
}

EFI_STATUS Heci::Receive(uint32_t device, ReceiveMode mode, MutableByteSpan buffer,
                         size_t& length) const {
  const Registers registers{TRY(HeciGetBar(device))};
  const bool isReady =
      registers.HeciWaitMeReady(mode == ReceiveMode::Blocking ? ReadyMicroseconds : 0);
  const EFI_STATUS status =
      isReady ? registers.ReceiveMessage(mode, buffer, length) : EFI_NOT_READY;
  // These two leave the buffers in step.
  if (Failed(status) && status != EFI_BUFFER_TOO_SMALL && status != EFI_NO_RESPONSE)
    (void)HeciReset(device);
  return status;
}

}  // namespace qyx::flash_chipset
