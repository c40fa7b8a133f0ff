// A retimer's registers and opcodes, over the USB4 sideband channel of a lane adapter.
#pragma once

#include "include/lane_sideband.h"
#include "update/retimer_fmp/link/host_router.h"

namespace qyx::retimer {

struct RetimerUpdateLocation {
  PciFunction nhi;
  uint8_t port;  // The lane adapter.
  uint8_t retimerIndex;
};

enum class SbRegister : uint8_t { Opcode = 8, Metadata = 9, Data = 18 };

using sideband::Opcode;

// Whether a write must be acknowledged. A retimer can obey a control opcode without answering it,
// when its transmitter is not on yet or the opcode restarts it.
enum class Acknowledgement : uint8_t { Required, Optional };

// EFI_PROTOCOL_ERROR is an error that the device reports; other failures are those of the way to
// it.
class RetimerAccess : Pinned {
 public:
  static constexpr size_t BlockDwords = 16;

  ~RetimerAccess() { CloseRetimer(); }

  // Every failure is EFI_DEVICE_ERROR.
  EFI_STATUS OpenRetimer(const RetimerUpdateLocation& location);
  void CloseRetimer();

  // From 1 to `BlockDwords` dwords.
  EFI_STATUS WriteRetimerSbRegister(SbRegister number, std::span<const uint32_t> data,
                                    Acknowledgement acknowledgement = Acknowledgement::Required);
  Result<uint32_t> ReadRetimerSbRegister(SbRegister number);

  EFI_STATUS StartRetimerOpcode(Opcode opcode);
  EFI_STATUS WaitRetimerOpcode(Opcode opcode);
  EFI_STATUS RunRetimerOpcode(Opcode opcode);

  EFI_STATUS EnumerateRetimers();

 private:
  EFI_STATUS Connect();
  EFI_STATUS SendLsup();
  EFI_STATUS SendUsup() { return StartRetimerOpcode(Opcode::UnsetInboundTransmitter); }

  EFI_STATUS RunRouterSbOperation(Opcode opcode, std::optional<uint32_t> metadata = {});
  EFI_STATUS WriteRouterSbRegister(SbRegister number, uint32_t value);
  EFI_STATUS TransferToRetimer(uint32_t control);
  EFI_STATUS Transfer(uint32_t control);
  EFI_STATUS WaitRouterPortRegister();
  ConfigAddress PortRegister(uint16_t offset) const {
    return {ConfigSpace::Adapter, location_.port, offset};
  }

  HostRouterTransport router_;
  RetimerUpdateLocation location_{};
  bool open_ = false;
};

}  // namespace qyx::retimer
