#include "board/devices/management_engine.h"

namespace qyx::board {
namespace {

using namespace heci;

constexpr AddressRange Registers{ManagementEngine::Bar, RegisterBytes};
constexpr uint32_t IsResponse = Bit(15);

// The pointers start just before they wrap.
uint32_t Control(uint8_t depth, size_t filled, uint32_t flags) {
  constexpr uint8_t Start = 0xFE;
  return Depth.With(WritePointer.With(ReadPointer.With(flags, Start), uint8_t(Start + filled)),
                    depth);
}

}  // namespace

ManagementEngine::ManagementEngine() {
  constexpr uint64_t Is64Bit = 4;
  config.Set(pci::Bar0, Bar | Is64Bit);
  config.Set(FirmwareStatus1, NormalStatus);
}

bool ManagementEngine::Access(BusAccess& access) {
  if (access.space != BusSpace::Memory || !Registers.Contains(access.address))
    return config.Access(access);
  if ((config.Get<uint16_t>(pci::Command) & pci::CommandMemorySpace) == 0)
    return false;
  if (access.IsWrite())
    Write(access.address - Bar, static_cast<uint32_t>(access.value));
  else
    access.value = Read(access.address - Bar);
  return true;
}

uint32_t ManagementEngine::Read(uint64_t offset) {
  if (offset == HostControl)
    return Control(depth, writtenCount_, hostIsResetting_ ? Reset : Ready);
  if (offset == MeControl)
    return Control(depth, std::min<size_t>(replyCount_ - replyRead_, depth), ready ? Ready : 0);
  return offset == ReadWindow && replyRead_ < replyCount_ ? reply_[replyRead_++] : UINT32_MAX;
}

void ManagementEngine::Write(uint64_t offset, uint32_t value) {
  if (offset == WriteWindow && writtenCount_ < depth)
    written_[writtenCount_++] = value;
  if (offset != HostControl || (value & InterruptGenerate) == 0)
    return;
  hostIsResetting_ = (value & Reset) != 0;
  if (hostIsResetting_) {
    ++resetCount;
    ready = survivesReset;
    writtenCount_ = messageLength_ = replyCount_ = replyRead_ = 0;
  } else if (takesPackets && writtenCount_ != 0) {
    TakePacket();
  }
}

void ManagementEngine::TakePacket() {
  const uint32_t header = written_[0];
  const size_t length =
      std::min<size_t>(MePacketHeader::Length.Get(header), (writtenCount_ - 1) * 4);
  packetHeaders.Add(header);
  writtenCount_ = 0;
  // Half, so that the echo has room for its headers.
  if (messageLength_ + length <= sizeof message_ / 2) {
    memcpy(reinterpret_cast<uint8_t*>(message_.data()) + messageLength_, &written_[1], length);
    messageLength_ += length;
  }
  if ((header & MePacketHeader::Complete) != 0) {
    OnMessage(header);
    messageLength_ = 0;
  }
}

void ManagementEngine::OnMessage(uint32_t header) {
  messages.Add(message_[0]);
  if (MePacketHeader::MeAddress.Get(header) != FixedClient) {
    Reply(header, messageLength_);
  } else if (message_[0] == UnlockQuery) {
    message_[0] |= IsResponse;
    message_[1] = unlockObjection;
    Reply(header, 2 * sizeof(uint32_t));
  } else if (message_[0] == UnlockRequest && obeysUnlockRequest) {
    config.Set(FirmwareStatus1,
               OperationMode.With(config.Get<uint32_t>(FirmwareStatus1), DisabledOperation));
  }
}

// Sends back the start of `message_`.
void ManagementEngine::Reply(uint32_t header, size_t length) {
  replyCount_ = replyRead_ = 0;
  if (!replies || depth < 2)
    return;
  for (size_t sent = 0; sent < length;) {
    const size_t size = std::min<size_t>({length - sent, size_t{depth} * 4 - 4, 256});
    reply_[replyCount_++] = MePacketHeader::Length.With(header & ~MePacketHeader::Complete, size) |
                            (sent + size == length ? MePacketHeader::Complete : 0);
    memcpy(&reply_[replyCount_], &message_[sent / 4], size);
    replyCount_ += DivideRoundingUp(size, 4);
    sent += size;
  }
}

}  // namespace qyx::board
