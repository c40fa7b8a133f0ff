// Messages to and from the management engine, through the circular buffers of its host interface.
#pragma once

#include "flashsmi/flash_chipset/me_packet.h"
#include "platform/runtime/smm.h"

namespace qyx::flash_chipset {

// Devices 0 to 7 are the engine's PCI functions.
inline constexpr uint32_t MainHeciDevice = 0;
inline constexpr uint32_t IshDevice = 8;

enum class ReceiveMode : uint8_t { NonBlocking, Blocking };

// Failures are also reported as status codes. The operating system can move a device's registers,
// so they are looked for anew in every call, and count as missing when they lie in SMRAM.
class Heci {
 public:
  explicit Heci(const SmramMap& smram) : smram_(smram) {}

  // Sends the first `length` bytes of `buffer`, and waits for the reply in the same buffer.
  EFI_STATUS MeSendAndReceive(uint32_t device, MutableByteSpan buffer, size_t length,
                              size_t& replyLength, MeRoute route) const;

  EFI_STATUS HeciSend(uint32_t device, ByteSpan message, MeRoute route) const;
  // `length` becomes that of the whole message, also with EFI_BUFFER_TOO_SMALL.
  EFI_STATUS HeciReceive(uint32_t device, ReceiveMode mode, MutableByteSpan buffer,
                         size_t& length) const;
  EFI_STATUS HeciReset(uint32_t device) const;

 private:
  Result<uint64_t> HeciGetBar(uint32_t device) const;
  EFI_STATUS Send(uint32_t device, ByteSpan message, MeRoute route) const;
  EFI_STATUS Receive(uint32_t device, ReceiveMode mode, MutableByteSpan buffer,
                     size_t& length) const;

  const SmramMap& smram_;
};

}  // namespace qyx::flash_chipset
