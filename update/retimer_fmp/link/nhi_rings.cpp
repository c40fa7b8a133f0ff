#include "update/retimer_fmp/link/nhi_rings.h"

#include "platform/runtime/event.h"

namespace qyx::retimer {
namespace {

constexpr size_t FrameSize = 256;
constexpr uint32_t TransmitSlots = 2;
constexpr uint32_t ReceiveSlots = 13;

constexpr size_t PollMicroseconds = 2000;
constexpr size_t MostPolls = 5000;
constexpr size_t MostSkippedFrames = 1000;

// The registers of ring 0, in BAR 0.
struct RingRegisters {
  uint32_t baseLow;
  uint32_t baseHigh;
  uint32_t index;
  uint32_t size;
  uint32_t options;
};
constexpr RingRegisters Transmit{0x00000, 0x00004, 0x00008, 0x0000C, 0x19800};
constexpr RingRegisters Receive{0x08000, 0x08004, 0x08008, 0x0800C, 0x29800};

constexpr BitField Consumer{0, 16};
constexpr BitField Producer{16, 16};
constexpr BitField ReceiveFrameSize{16, 12};
constexpr uint32_t RingEnable = Bit(31);
constexpr uint32_t RawMode = Bit(30);

struct Descriptor {
  uint64_t buffer;
  volatile uint32_t status;
  uint32_t unused;
};

constexpr BitField FrameLength{0, 12};
constexpr BitField FrameKind{12, 4};
constexpr uint32_t Done = Bit(21);
constexpr uint32_t Posted = Bit(22);

}  // namespace

struct NhiRings::DmaPage {
  uint8_t transmitFrames[TransmitSlots][FrameSize];
  uint8_t receiveFrames[ReceiveSlots][FrameSize];
  Descriptor transmit[TransmitSlots];
  Descriptor receive[ReceiveSlots];
};

EFI_STATUS NhiRings::SetupNhiRings() {
  TRY(MapPage());
  for (size_t slot = 0; slot < TransmitSlots; ++slot) {
    page_->transmit[slot].buffer = DeviceAddressOf(page_->transmitFrames[slot]);
    page_->transmit[slot].status = Posted;
  }
  for (size_t slot = 0; slot < ReceiveSlots; ++slot) {
    page_->receive[slot].buffer = DeviceAddressOf(page_->receiveFrames[slot]);
    page_->receive[slot].status = Posted;
  }
  started_ = true;
  return StartRings();
}

EFI_STATUS NhiRings::MapPage() {
  static_assert(sizeof(DmaPage) == 4080 && offsetof(DmaPage, receive) == 3872);
  void* memory = nullptr;
  TRY(nhi_.AllocateBuffer(&nhi_, AllocateAnyPages, EfiRuntimeServicesData, 1, &memory, 0));
  page_ = new (memory) DmaPage{};

  size_t size = sizeof(DmaPage);
  void* mapping = nullptr;
  TRY(nhi_.Map(&nhi_, EfiPciIoOperationBusMasterCommonBuffer, page_, &size, &deviceAddress_,
               &mapping));
  mapping_ = mapping;
  return size < sizeof(DmaPage) ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS NhiRings::StartRings() const {
  const auto setBase = [this](const RingRegisters& ring, const Descriptor* descriptors) {
    const uint64_t address = DeviceAddressOf(descriptors);
    TRY(NhiMmioWrite(ring.baseLow, static_cast<uint32_t>(address)));
    return NhiMmioWrite(ring.baseHigh, static_cast<uint32_t>(address >> 32));
  };
  TRY(setBase(Transmit, page_->transmit));
  TRY(NhiMmioWrite(Transmit.size, TransmitSlots));
  TRY(NhiMmioWrite(Transmit.options, RingEnable | RawMode));

  TRY(setBase(Receive, page_->receive));
  TRY(NhiMmioWrite(Receive.size, ReceiveFrameSize.With(ReceiveSlots, FrameSize)));
  TRY(NhiMmioWrite(Receive.index, ReceiveSlots - 1));
  return NhiMmioWrite(Receive.options, RingEnable | RawMode);
}

EFI_STATUS NhiRings::StopRing(uint32_t options) const {
  return NhiMmioWrite(options, NhiMmioRead(options).ValueOr(0) & ~RingEnable);
}

void NhiRings::TeardownNhiRings() {
  if (started_) {
    (void)StopRing(Receive.options);
    (void)StopRing(Transmit.options);
  }
  if (mapping_)
    (void)nhi_.Unmap(&nhi_, *mapping_);
  if (page_ != nullptr)
    (void)nhi_.FreeBuffer(&nhi_, 1, page_);
}

EFI_STATUS NhiRings::SendFrame(Pdf kind, ByteSpan frame) {
  const uint32_t indexes = TRY(NhiMmioRead(Transmit.index));
  const uint32_t slot = Producer.Get(indexes);
  const uint32_t next = (slot + 1) % TransmitSlots;
  if (slot >= TransmitSlots || next == Consumer.Get(indexes))
    return EFI_DEVICE_ERROR;

  TRY(WriteBytesAt(page_->transmitFrames[slot], 0, frame));
  page_->transmit[slot].status =
      FrameKind.With(FrameLength.With(Posted, frame.size()), std::to_underlying(kind));
  return NhiMmioWrite(Transmit.index, Producer.With(0u, next));
}

EFI_STATUS NhiRings::ReceiveFrame(Pdf kind, MutableByteSpan destination) {
  size_t slot = Consumer.Get(TRY(NhiMmioRead(Receive.index)));
  for (size_t skipped = 0; skipped <= MostSkippedFrames; ++skipped) {
    slot = (slot + 1) % ReceiveSlots;
    const uint32_t status = TRY(WaitUntilDone(slot));
    if (FrameKind.Get(status) != std::to_underlying(kind)) {
      TRY(Repost(slot));
      continue;
    }

    const size_t length = FrameLength.Get(status);
    const bool fits = length <= FrameSize && (destination.empty() || length == destination.size());
    if (fits)
      std::copy_n(page_->receiveFrames[slot], destination.size(), destination.begin());
    // Also a frame that does not fit, or it would answer every later request.
    TRY(Repost(slot));
    return fits ? EFI_SUCCESS : EFI_DEVICE_ERROR;
  }
  return EFI_DEVICE_ERROR;
}

// Gives the status of the descriptor.
Result<uint32_t> NhiRings::WaitUntilDone(size_t slot) const {
  for (size_t polls = 0;; ++polls) {
    if (const uint32_t status = page_->receive[slot].status; (status & Done) != 0)
      return status;
    if (polls == MostPolls)
      return EFI_TIMEOUT;
    Stall(PollMicroseconds);
  }
}

EFI_STATUS NhiRings::Repost(size_t slot) {
  page_->receive[slot].status = Posted;
  return NhiMmioWrite(Receive.index, static_cast<uint32_t>(slot));
}

uint64_t NhiRings::DeviceAddressOf(const void* inPage) const {
  return deviceAddress_ + (AddressOf(inPage) - AddressOf(page_));
}

Result<uint32_t> NhiRings::NhiMmioRead(uint32_t offset) const {
  uint32_t value = 0;
  TRY(nhi_.Mem.Read(&nhi_, EfiPciIoWidthUint32, 0, offset, 1, &value));
  return value;
}

EFI_STATUS NhiRings::NhiMmioWrite(uint32_t offset, uint32_t value) const {
  return nhi_.Mem.Write(&nhi_, EfiPciIoWidthUint32, 0, offset, 1, &value);
}

}  // namespace qyx::retimer
