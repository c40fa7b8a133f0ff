#include "board/devices/host_router.h"

#include <bit>
#include <utility>

namespace qyx::board {
namespace {

constexpr uint32_t Usb4HostInterfaceClass = 0x0C034000;
constexpr uint16_t PowerStatus = 0xC8;
constexpr uint32_t FirmwareReady = Bit(31);
constexpr uint16_t PowerControl = 0xFC;
constexpr uint32_t ForcePower = Bit(1);

enum NhiRegister : uint32_t {
  TransmitBaseLow = 0x00000,
  TransmitBaseHigh = 0x00004,
  TransmitIndex = 0x00008,
  TransmitSize = 0x0000C,
  ReceiveBaseLow = 0x08000,
  ReceiveBaseHigh = 0x08004,
  ReceiveIndex = 0x08008,
  ReceiveSize = 0x0800C,
  TransmitOptions = 0x19800,
  ReceiveOptions = 0x29800,
  FirmwareStatus = 0x39944,
};
constexpr uint32_t RingEnable = Bit(31);
constexpr uint32_t RawMode = Bit(30);
constexpr BitField SlotCount{0, 16};

struct Descriptor {
  uint64_t buffer;
  uint32_t status;
  uint32_t unused;
};
constexpr BitField FrameLength{0, 12};
constexpr BitField FrameKind{12, 4};
constexpr uint32_t Done = Bit(21);
constexpr uint32_t Posted = Bit(22);

enum Kind : uint8_t { Read = 1, Write = 2, PlugEvent = 5, IcmRequest = 11, IcmResponse = 12 };
constexpr uint32_t DriverReadyCommand = 3;

// A request starts with two dwords of route, and then its address.
constexpr size_t HeaderDwords = 3;
constexpr BitField Offset{0, 13};
constexpr BitField DwordCount{13, 6};
constexpr BitField Destination{19, 13};
constexpr uint32_t AdapterSpaceOfPort1 = 1 << 6 | 1;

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
  return static_cast<uint16_t>((slot + 1) % SlotCount.Get(ring.size));
}

}  // namespace

void HostRouter::Reset() {
  config_.Set(pci::Command, uint16_t{0});
  config_.Set(pci::RevisionId, Usb4HostInterfaceClass);
  config_.Set(pci::Bar0, static_cast<uint32_t>(Bar.base));
  config_.Set(PowerControl, 0u);
  config_.Set(PowerStatus, 0u);
  transmit_ = receive_ = {};
  updatePad = 0;
  adapter.Reset();
}

bool HostRouter::IsPowerForced() const {
  return (config_.Get<uint32_t>(PowerControl) & ForcePower) != 0;
}

bool HostRouter::IsAnyRingEnabled() const {
  return ((transmit_.options | receive_.options) & RingEnable) != 0;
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
  const bool ready = config_.Get<uint32_t>(PowerStatus) == FirmwareReady;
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
  config_.Set(PowerStatus, IsPowerForced() && !faults.neverReady ? FirmwareReady : 0);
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
    case TransmitBaseLow:
      return &transmit_.baseLow;
    case TransmitBaseHigh:
      return &transmit_.baseHigh;
    case TransmitSize:
      return &transmit_.size;
    case TransmitOptions:
      return &transmit_.options;
    case ReceiveBaseLow:
      return &receive_.baseLow;
    case ReceiveBaseHigh:
      return &receive_.baseHigh;
    case ReceiveSize:
      return &receive_.size;
    case ReceiveOptions:
      return &receive_.options;
    default:
      ++violations;
      return nullptr;
  }
}

uint32_t HostRouter::ReadRegister(uint64_t offset) {
  if (offset == FirmwareStatus)
    return icmEnabled ? 1 : 0;
  if (offset == TransmitIndex || offset == ReceiveIndex) {
    const Ring& ring = offset == TransmitIndex ? transmit_ : receive_;
    return ring.producer << 16 | ring.consumer;
  }
  const uint32_t* plain = PlainRegister(offset);
  return plain != nullptr ? *plain : 0;
}

void HostRouter::WriteRegister(uint64_t offset, uint32_t value) {
  if (offset == TransmitIndex) {
    transmit_.producer = static_cast<uint16_t>(value >> 16);
    Transmit();
  } else if (offset == ReceiveIndex) {
    receive_.consumer = static_cast<uint16_t>(value);
  } else if (uint32_t* plain = PlainRegister(offset)) {
    *plain = value;
  }
  DeliverWaitingFrames();
}

bool HostRouter::IsRunning(const Ring& ring) const {
  const bool isMaster = (config_.Get<uint16_t>(pci::Command) & pci::CommandBusMaster) != 0;
  return isMaster && ring.options == (RingEnable | RawMode) &&
         ring.producer < SlotCount.Get(ring.size);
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
  const uint32_t status = std::exchange(descriptor.status, Done);
  const size_t count = FrameLength.Get(status) / sizeof(uint32_t);
  if ((status & Posted) == 0 || count < 2 || count > MostFrameDwords)
    return std::nullopt;

  const auto* wire = PointerTo<const uint32_t>(descriptor.buffer);
  Frame frame{static_cast<uint8_t>(FrameKind.Get(status)), count - 1};
  if (std::byteswap(wire[frame.count]) != Crc32C(wire, frame.count * sizeof(uint32_t)))
    return std::nullopt;
  for (size_t index = 0; index < frame.count; ++index)
    frame.dwords[index] = std::byteswap(wire[index]);
  return frame;
}

std::optional<HostRouter::Frame> HostRouter::Answer(Frame request) {
  auto& dwords = request.dwords;
  if (request.kind == IcmRequest && icmEnabled && request.count == 1 &&
      dwords[0] == DriverReadyCommand) {
    driverReady_ = true;
    return Frame{IcmResponse, 2, {DriverReadyCommand}};
  }
  const uint32_t address = dwords[HeaderDwords - 1];
  if (driverReady_ != icmEnabled || dwords[0] != 0 || dwords[1] != 0 ||
      Destination.Get(address) != AdapterSpaceOfPort1)
    return std::nullopt;

  const auto offset = static_cast<uint16_t>(Offset.Get(address));
  const size_t count = DwordCount.Get(address);
  if (request.kind == Write && request.count == HeaderDwords + count &&
      adapter.Write(offset, std::span{dwords}.subspan(HeaderDwords, count)))
    return Frame{Write, HeaderDwords, {0, 0, address}};
  if (request.kind == Read && request.count == HeaderDwords && count == 1) {
    if (const std::optional<uint32_t> value = adapter.Read(offset))
      return Frame{Read, HeaderDwords + 1, {0, 0, address, *value}};
  }
  return std::nullopt;
}

void HostRouter::DeliverWaitingFrames() {
  while (waitingEvents_ != 0 && Deliver({PlugEvent, HeaderDwords}, 0))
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
  if (descriptor.status != Posted)
    return false;

  auto* wire = PointerTo<uint32_t>(descriptor.buffer);
  for (size_t index = 0; index < frame.count; ++index)
    wire[index] = std::byteswap(frame.dwords[index]);
  wire[frame.count] = std::byteswap(Crc32C(wire, frame.count * sizeof(uint32_t)));

  const size_t length = claimedLength != 0 ? claimedLength : (frame.count + 1) * sizeof(uint32_t);
  descriptor.status = FrameKind.With(FrameLength.With(Done, length), frame.kind);
  receive_.producer = NextSlot(receive_, receive_.producer);
  return true;
}

}  // namespace qyx::board
