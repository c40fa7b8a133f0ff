#include "board/devices/host_router.h"

#include <bit>
#include <utility>

namespace qyx::board {
namespace {

constexpr uint32_t Usb4HostInterfaceClass = 0x0C034000;

struct Descriptor {
  uint64_t buffer;
  uint32_t status;
  uint32_t unused;
};

// A request starts with two dwords of route, and then its address.
constexpr size_t HeaderDwords = 3;
// Besides its offset and length, the address holds port 1 in the adapter space, and the rest of
// the dword is clear.
constexpr uint32_t OffsetAndLength = static_cast<uint32_t>(nhi::Offset.Mask() | nhi::Length.Mask());
constexpr uint32_t AdapterSpaceOfPort1 =
    nhi::Space.With(nhi::Port.With(0u, 1), std::to_underlying(nhi::ConfigSpace::Adapter));

// Bit by bit, so as to share nothing with the driver's.
uint32_t Crc32C(const void* start, size_t size) {
  uint32_t crc = UINT32_MAX;
  for (const uint8_t byte : std::span{static_cast<const uint8_t*>(start), size}) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = crc >> 1 ^ (crc & 1) * 0x82F63B78;
  }
  return ~crc;
}

Descriptor& DescriptorAt(const auto& ring, uint16_t slot) {
  return PointerTo<Descriptor>(uint64_t{ring.baseHigh} << 32 | ring.baseLow)[slot];
}

uint16_t NextSlot(const auto& ring, uint16_t slot) {
  return static_cast<uint16_t>((slot + 1) % nhi::SlotCount.Get(ring.size));
}

}  // namespace

void HostRouter::Reset() {
  config_.Set(pci::Command, uint16_t{0});
  config_.Set(pci::RevisionId, Usb4HostInterfaceClass);
  config_.Set(pci::Bar0, static_cast<uint32_t>(Bar.base));
  config_.Set(nhi::PowerControl, 0u);
  config_.Set(nhi::PowerStatus, 0u);
  transmit_ = receive_ = {};
  updatePad = 0;
  adapter.Reset();
}

bool HostRouter::IsPowerForced() const {
  return (config_.Get<uint32_t>(nhi::PowerControl) & nhi::ForcePower) != 0;
}

bool HostRouter::IsAnyRingEnabled() const {
  return ((transmit_.options | receive_.options) & nhi::RingEnable) != 0;
}

bool HostRouter::Access(BusAccess& access) {
  if (access.space != BusSpace::Memory)
    return false;
  if (access.address == UpdatePadAddress && access.width == 1 && access.IsWrite()) {
    updatePad = static_cast<uint8_t>(access.value);
    return true;
  }
  if (!Bar.Contains(access.address))
    return AccessConfig(access);

  const bool decodes = (config_.Get<uint16_t>(pci::Command) & pci::CommandMemorySpace) != 0;
  const bool ready = config_.Get<uint32_t>(nhi::PowerStatus) == nhi::FirmwareReady;
  if (!decodes || !ready || access.width != sizeof(uint32_t)) {
    ++violations;
    access.value = UINT32_MAX;
  } else if (access.IsWrite()) {
    WriteRegister(access.address - Bar.base, static_cast<uint32_t>(access.value));
  } else {
    access.value = ReadRegister(access.address - Bar.base);
  }
  return true;
}

bool HostRouter::AccessConfig(BusAccess& access) {
  if (!config_.Access(access))
    return false;
  config_.Set(nhi::PowerStatus, IsPowerForced() && !faults.neverReady ? nhi::FirmwareReady : 0);
  if (!IsPowerForced()) {
    // What the options say is kept, for tests to see whether the rings were stopped.
    transmit_ = {.options = transmit_.options};
    receive_ = {.options = receive_.options};
    driverReady_ = false;
    waitingEvents_ = 0;
    waitingAnswer_.reset();
  }
  return true;
}

uint32_t* HostRouter::PlainRegister(uint64_t offset) {
  switch (offset) {
    case nhi::TransmitRing.baseLow:
      return &transmit_.baseLow;
    case nhi::TransmitRing.baseHigh:
      return &transmit_.baseHigh;
    case nhi::TransmitRing.size:
      return &transmit_.size;
    case nhi::TransmitRing.options:
      return &transmit_.options;
    case nhi::ReceiveRing.baseLow:
      return &receive_.baseLow;
    case nhi::ReceiveRing.baseHigh:
      return &receive_.baseHigh;
    case nhi::ReceiveRing.size:
      return &receive_.size;
    case nhi::ReceiveRing.options:
      return &receive_.options;
    default:
      ++violations;
      return nullptr;
  }
}

uint32_t HostRouter::ReadRegister(uint64_t offset) {
  if (offset == nhi::FirmwareStatus)
    return icmEnabled ? nhi::IcmEnabled : 0;
  if (offset == nhi::TransmitRing.index || offset == nhi::ReceiveRing.index) {
    const Ring& ring = offset == nhi::TransmitRing.index ? transmit_ : receive_;
    return ring.producer << 16 | ring.consumer;
  }
  const uint32_t* plain = PlainRegister(offset);
  return plain != nullptr ? *plain : 0;
}

void HostRouter::WriteRegister(uint64_t offset, uint32_t value) {
  if (offset == nhi::TransmitRing.index) {
    transmit_.producer = static_cast<uint16_t>(value >> 16);
    Transmit();
  } else if (offset == nhi::ReceiveRing.index) {
    receive_.consumer = static_cast<uint16_t>(value);
  } else if (uint32_t* plain = PlainRegister(offset)) {
    *plain = value;
  }
  DeliverWaitingFrames();
}

bool HostRouter::IsRunning(const Ring& ring) const {
  const bool isMaster = (config_.Get<uint16_t>(pci::Command) & pci::CommandBusMaster) != 0;
  return isMaster && ring.options == (nhi::RingEnable | nhi::RawMode) &&
         ring.producer < nhi::SlotCount.Get(ring.size);
}

void HostRouter::Transmit() {
  while (IsRunning(transmit_) && transmit_.consumer != transmit_.producer) {
    const std::optional<Frame> request = TakeFrame();
    if (frames++ >= faults.silentFrom)
      continue;
    waitingAnswer_ = request ? Answer(*request) : std::nullopt;
    waitingEvents_ = faults.eventsBeforeAnswers;
    if (!waitingAnswer_)
      ++violations;
  }
}

std::optional<HostRouter::Frame> HostRouter::TakeFrame() {
  Descriptor& descriptor = DescriptorAt(transmit_, transmit_.consumer);
  transmit_.consumer = NextSlot(transmit_, transmit_.consumer);
  const uint32_t status = std::exchange(descriptor.status, nhi::Done);
  const size_t count = nhi::FrameLength.Get(status) / sizeof(uint32_t);
  if ((status & nhi::Posted) == 0 || count < 2 || count > MostFrameDwords)
    return std::nullopt;

  const auto* wire = PointerTo<const uint32_t>(descriptor.buffer);
  Frame frame{static_cast<nhi::Pdf>(nhi::FrameKind.Get(status)), count - 1};
  if (std::byteswap(wire[frame.count]) != Crc32C(wire, frame.count * sizeof(uint32_t)))
    return std::nullopt;
  for (size_t index = 0; index < frame.count; ++index)
    frame.dwords[index] = std::byteswap(wire[index]);
  return frame;
}

std::optional<HostRouter::Frame> HostRouter::Answer(Frame request) {
  auto& dwords = request.dwords;
  if (request.kind == nhi::Pdf::IcmRequest && icmEnabled && request.count == 1 &&
      dwords[0] == nhi::IcmDriverReadyCommand) {
    driverReady_ = true;
    return Frame{nhi::Pdf::IcmResponse, 2, {nhi::IcmDriverReadyCommand}};
  }
  const uint32_t address = dwords[HeaderDwords - 1];
  if (driverReady_ != icmEnabled || dwords[0] != 0 || dwords[1] != 0 ||
      (address & ~OffsetAndLength) != AdapterSpaceOfPort1)
    return std::nullopt;

  const auto offset = static_cast<uint16_t>(nhi::Offset.Get(address));
  const size_t count = nhi::Length.Get(address);
  if (request.kind == nhi::Pdf::Write && request.count == HeaderDwords + count &&
      adapter.Write(offset, std::span{dwords}.subspan(HeaderDwords, count)))
    return Frame{nhi::Pdf::Write, HeaderDwords, {0, 0, address}};
  if (request.kind == nhi::Pdf::Read && request.count == HeaderDwords && count == 1) {
    if (const std::optional<uint32_t> value = adapter.Read(offset))
      return Frame{nhi::Pdf::Read, HeaderDwords + 1, {0, 0, address, *value}};
  }
  return std::nullopt;
}

void HostRouter::DeliverWaitingFrames() {
  while (waitingEvents_ != 0 && Deliver({nhi::Pdf::PlugEvent, HeaderDwords}, 0))
    --waitingEvents_;
  if (waitingEvents_ == 0 && waitingAnswer_ && Deliver(*waitingAnswer_, faults.nextAnswerLength)) {
    waitingAnswer_.reset();
    faults.nextAnswerLength = 0;
  }
}

// False while the ring has no room.
bool HostRouter::Deliver(const Frame& frame, uint16_t claimedLength) {
  if (!IsRunning(receive_) || receive_.producer == receive_.consumer)
    return false;
  Descriptor& descriptor = DescriptorAt(receive_, receive_.producer);
  if (descriptor.status != nhi::Posted)
    return false;

  auto* wire = PointerTo<uint32_t>(descriptor.buffer);
  for (size_t index = 0; index < frame.count; ++index)
    wire[index] = std::byteswap(frame.dwords[index]);
  wire[frame.count] = std::byteswap(Crc32C(wire, frame.count * sizeof(uint32_t)));

  const size_t length = claimedLength != 0 ? claimedLength : (frame.count + 1) * sizeof(uint32_t);
  descriptor.status =
      nhi::FrameKind.With(nhi::FrameLength.With(nhi::Done, length), std::to_underlying(frame.kind));
  receive_.producer = NextSlot(receive_, receive_.producer);
  return true;
}

}  // namespace qyx::board
