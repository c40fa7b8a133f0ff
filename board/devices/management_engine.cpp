#include "board/devices/management_engine.h"

namespace qyx::board {
namespace {

enum Offset : uint64_t { WriteWindow = 0, HostControl = 4, ReadWindow = 8, MeControl = 12 };
constexpr AddressRange Registers{ManagementEngine::Bar, 16};

constexpr uint32_t InterruptGenerate = Bit(2);
constexpr uint32_t Ready = Bit(3);
constexpr uint32_t Reset = Bit(4);

constexpr BitField MeAddress{0, 8};
constexpr BitField Length{16, 9};
constexpr uint32_t Complete = Bit(31);

constexpr uint32_t FixedClient = 7;
constexpr uint32_t UnlockQuery = 0x0CFF;
constexpr uint32_t UnlockRequest = 0x10FF;
constexpr uint32_t IsResponse = Bit(15);
constexpr BitField OperationMode{16, 4};
constexpr uint32_t DisabledMode = 3;

// The pointers start just before they wrap.
uint32_t Control(uint8_t depth, size_t filled, uint32_t flags) {
  constexpr uint8_t ReadPointer = 0xFE;
  return depth << 24 | static_cast<uint8_t>(ReadPointer + filled) << 16 | ReadPointer << 8 | flags;
}

}  // namespace

ManagementEngine::ManagementEngine() {
  constexpr uint64_t Is64Bit = 4;
  config.Set(pci::Bar0, Bar | Is64Bit);
  config.Set(Status1, NormalStatus);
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
  const size_t length = std::min<size_t>(Length.Get(header), (writtenCount_ - 1) * 4);
  packetHeaders.Add(header);
  writtenCount_ = 0;
  // Half, so that the echo has room for its headers.
  if (messageLength_ + length <= sizeof message_ / 2) {
    memcpy(reinterpret_cast<uint8_t*>(message_.data()) + messageLength_, &written_[1], length);
    messageLength_ += length;
  }
  if ((header & Complete) != 0) {
    OnMessage(header);
    messageLength_ = 0;
  }
}

void ManagementEngine::OnMessage(uint32_t header) {
  messages.Add(message_[0]);
  if (MeAddress.Get(header) != FixedClient) {
    Reply(header, messageLength_);
  } else if (message_[0] == UnlockQuery) {
    message_[0] |= IsResponse;
    message_[1] = unlockObjection;
    Reply(header, 2 * sizeof(uint32_t));
  } else if (message_[0] == UnlockRequest && obeysUnlockRequest) {
    config.Set(Status1, OperationMode.With(config.Get<uint32_t>(Status1), DisabledMode));
  }
}

// Sends back the start of `message_`.
void ManagementEngine::Reply(uint32_t header, size_t length) {
  replyCount_ = replyRead_ = 0;
  if (!replies || depth < 2)
    return;
  for (size_t sent = 0; sent < length;) {
    const size_t size = std::min<size_t>({length - sent, size_t{depth} * 4 - 4, 256});
    reply_[replyCount_++] =
        Length.With(header & ~Complete, size) | (sent + size == length ? Complete : 0);
    memcpy(&reply_[replyCount_], &message_[sent / 4], size);
    replyCount_ += DivideRoundingUp(size, 4);
    sent += size;
  }
}

}  // namespace qyx::board
