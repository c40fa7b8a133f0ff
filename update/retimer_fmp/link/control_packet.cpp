#include "update/retimer_fmp/link/control_packet.h"

#include <bit>

namespace qyx::retimer {
namespace {

constexpr uint32_t CastagnoliPolynomial = 0x1EDC6F41;

consteval uint32_t ReflectBits(uint32_t value) { return __builtin_bitreverse32(value); }

// With the polynomial reflected, neither the input nor the result needs to be.
consteval std::array<uint32_t, 256> BuildCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = crc >> 1 ^ ((crc & 1) != 0 ? ReflectBits(CastagnoliPolynomial) : 0);
    table[byte] = crc;
  }
  return table;
}

constexpr std::array CrcTable = BuildCrcTable();

}  // namespace

uint32_t ControlPacketCrc(ByteSpan bytes) {
  uint32_t crc = UINT32_MAX;
  for (const uint8_t byte : bytes)
    crc = crc >> 8 ^ CrcTable[static_cast<uint8_t>(crc ^ byte)];
  return ~crc;
}

ControlPacket ControlPacket::ReadRequest(ConfigAddress address) {
  ControlPacket packet;
  packet.AppendHeader(address, 1);
  packet.AppendCrc();
  return packet;
}

ControlPacket ControlPacket::WriteRequest(ConfigAddress address, std::span<const uint32_t> data) {
  ControlPacket packet;
  packet.AppendHeader(address, data.size());
  for (const uint32_t dword : data)
    packet.Append(dword);
  packet.AppendCrc();
  return packet;
}

ControlPacket ControlPacket::IcmDriverReady() {
  ControlPacket packet;
  packet.Append(nhi::IcmDriverReadyCommand);
  packet.AppendCrc();
  return packet;
}

void ControlPacket::Append(uint32_t dword) {
  VERIFY(count_ < dwords_.size());
  dwords_[count_++] = std::byteswap(dword);
}

void ControlPacket::AppendHeader(ConfigAddress address, size_t length) {
  // An empty route leads to the host router itself.
  Append(0);
  Append(0);
  // The sequence number is always 0.
  uint32_t dword = nhi::Offset.With(0u, address.offset);
  dword = nhi::Length.With(dword, length);
  dword = nhi::Port.With(dword, address.port);
  Append(nhi::Space.With(dword, std::to_underlying(address.space)));
}

}  // namespace qyx::retimer
