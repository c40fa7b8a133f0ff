// How messages are cut up for the management engine and for the sensor hub.
#pragma once

#include "include/me_host_interface.h"
#include "platform/runtime/bytes.h"

namespace qyx::flash_chipset {

// The two ends of a message.
struct MeRoute {
  uint8_t hostAddress;
  uint8_t meAddress;
};

struct PacketHeader : MePacketHeader {
  static constexpr uint32_t For(MeRoute route, size_t length) {
    return Length.With(HostAddress.With(MeAddress.With(0u, route.meAddress), route.hostAddress),
                       length);
  }
};

// No reply has more packets. It ends the wait for a peer that never marks its last one.
inline constexpr size_t MostPackets = 4096;

constexpr size_t DwordsFor(size_t length) { return DivideRoundingUp(length, sizeof(uint32_t)); }

// Zeros stand in for what lies beyond the message.
inline uint32_t DwordAt(ByteSpan message, size_t offset) {
  uint32_t value = 0;
  for (size_t index = 0; index < sizeof value && offset + index < message.size(); ++index)
    MutableBytesOf(value)[index] = message[offset + index];
  return value;
}

// Adds a payload behind the `length` bytes received so far. What `buffer` has no room for is still
// fetched and counted. `readDword` takes the offset in the payload.
void AppendPayload(MutableByteSpan buffer, size_t& length, size_t payloadLength, auto readDword) {
  uint32_t dword = 0;
  for (size_t offset = 0; offset < payloadLength; ++offset, ++length) {
    if (offset % sizeof dword == 0)
      dword = readDword(offset);
    if (length < buffer.size())
      buffer[length] = BytesOf(dword)[offset % sizeof dword];
  }
}

}  // namespace qyx::flash_chipset
