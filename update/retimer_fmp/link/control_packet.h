// Thunderbolt control packets: big-endian dwords, the last of which is a CRC-32C of the others.
#pragma once

#include <array>

#include "include/host_interface.h"
#include "platform/runtime/bytes.h"

namespace qyx::retimer {

using nhi::ConfigSpace;
using nhi::Pdf;

struct ConfigAddress {
  ConfigSpace space;
  uint8_t port;
  uint16_t offset;  // In dwords.
};

uint32_t ControlPacketCrc(ByteSpan bytes);

class ControlPacket {
 public:
  // The route, in two halves, and the address.
  static constexpr size_t HeaderDwords = 3;
  static constexpr size_t MostDataDwords = 16;

  static ControlPacket ReadRequest(ConfigAddress address);
  // Of at most `MostDataDwords`.
  static ControlPacket WriteRequest(ConfigAddress address, std::span<const uint32_t> data);
  static ControlPacket IcmDriverReady();

  // As they go on the wire.
  ByteSpan Frame() const { return ContentOf(std::span{dwords_}.first(count_)); }

 private:
  void Append(uint32_t dword);
  void AppendHeader(ConfigAddress address, size_t length);
  void AppendCrc() { Append(ControlPacketCrc(Frame())); }

  std::array<uint32_t, HeaderDwords + MostDataDwords + 1> dwords_{};
  size_t count_ = 0;
};

}  // namespace qyx::retimer
