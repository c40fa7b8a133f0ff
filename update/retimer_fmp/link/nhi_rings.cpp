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

struct Descriptor {
  uint64_t buffer;
  volatile uint32_t status;
  uint32_t unused;
};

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
    page_->transmit[slot].status = nhi::Posted;
  }
  for (size_t slot = 0; slot < ReceiveSlots; ++slot) {
    page_->receive[slot].buffer = DeviceAddressOf(page_->receiveFrames[slot]);
    page_->receive[slot].status = nhi::Posted;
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
  const auto setBase = [this](const nhi::RingRegisters& ring, const Descriptor* descriptors) {
    const uint64_t address = DeviceAddressOf(descriptors);
    TRY(NhiMmioWrite(ring.baseLow, static_cast<uint32_t>(address)));
    return NhiMmioWrite(ring.baseHigh, static_cast<uint32_t>(address >> 32));
  };
  TRY(setBase(nhi::TransmitRing, page_->transmit));
  TRY(NhiMmioWrite(nhi::TransmitRing.size, TransmitSlots));
  TRY(NhiMmioWrite(nhi::TransmitRing.options, nhi::RingEnable | nhi::RawMode));

  TRY(setBase(nhi::ReceiveRing, page_->receive));
  TRY(NhiMmioWrite(nhi::ReceiveRing.size, nhi::ReceiveFrameSize.With(ReceiveSlots, FrameSize)));
  TRY(NhiMmioWrite(nhi::ReceiveRing.index, ReceiveSlots - 1));
  return NhiMmioWrite(nhi::ReceiveRing.options, nhi::RingEnable | nhi::RawMode);
}

EFI_STATUS NhiRings::StopRing(uint32_t options) const {
  return NhiMmioWrite(options, NhiMmioRead(options).ValueOr(0) & ~nhi::RingEnable);
}

void NhiRings::TeardownNhiRings() {
  if (started_) {
    (void)StopRing(nhi::ReceiveRing.options);
    (void)StopRing(nhi::TransmitRing.options);
  }
  if (mapping_)
    (void)nhi_.Unmap(&nhi_, *mapping_);
  if (page_ != nullptr)
    (void)nhi_.FreeBuffer(&nhi_, 1, page_);
}

EFI_STATUS NhiRings::SendFrame(Pdf kind, ByteSpan frame) {
  const uint32_t indexes = TRY(NhiMmioRead(nhi::TransmitRing.index));
  const uint32_t slot = nhi::Producer.Get(indexes);
  const uint32_t next = (slot + 1) % TransmitSlots;
  if (slot >= TransmitSlots || next == nhi::Consumer.Get(indexes))
    return EFI_DEVICE_ERROR;

  TRY(WriteBytesAt(page_->transmitFrames[slot], 0, frame));
  page_->transmit[slot].status = nhi::FrameKind.With(
      nhi::FrameLength.With(nhi::Posted, frame.size()), std::to_underlying(kind));
  return NhiMmioWrite(nhi::TransmitRing.index, nhi::Producer.With(0u, next));
}

EFI_STATUS NhiRings::ReceiveFrame(Pdf kind, MutableByteSpan destination) {
  size_t slot = nhi::Consumer.Get(TRY(NhiMmioRead(nhi::ReceiveRing.index)));
  for (size_t skipped = 0; skipped <= MostSkippedFrames; ++skipped) {
    slot = (slot + 1) % ReceiveSlots;
    const uint32_t status = TRY(WaitUntilDone(slot));
    if (nhi::FrameKind.Get(status) != std::to_underlying(kind)) {
      TRY(Repost(slot));
      continue;
    }

    const size_t length = nhi::FrameLength.Get(status);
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
    if (const uint32_t status = page_->receive[slot].status; (status & nhi::Done) != 0)
      return status;
    if (polls == MostPolls)
      return EFI_TIMEOUT;
    Stall(PollMicroseconds);
  }
}

EFI_STATUS NhiRings::Repost(size_t slot) {
  page_->receive[slot].status = nhi::Posted;
  return NhiMmioWrite(nhi::ReceiveRing.index, static_cast<uint32_t>(slot));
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
