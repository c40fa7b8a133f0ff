// The Thunderbolt host router, as its Native Host Interface shows it: a PCI function that takes
// control packets from one DMA ring and answers them in another.
#pragma once

#include "board/devices/lane_adapter.h"
#include "board/devices/pci_config.h"
#include "include/host_interface.h"

namespace qyx::board {

class HostRouter {
 public:
  static constexpr PciFunction Location{0, 0x0D, 2};
  static constexpr AddressRange Bar{0xFA000000, 256 * KiB};
  // The byte of a GPIO pad that firmware sets before an update.
  static constexpr uint64_t UpdatePadAddress = 0xFD6E0740;

  struct Faults {
    bool neverReady = false;         // Forced power does not start the router's firmware.
    size_t silentFrom = SIZE_MAX;    // From this frame on, counted from 0, nothing is answered.
    size_t eventsBeforeAnswers = 0;  // Frames of another kind that come first, each time.
    uint16_t nextAnswerLength = 0;   // Unless 0, what the next answer claims to have.
  };

  HostRouter() { Reset(); }

  bool Access(BusAccess& access);
  void Reset();

  bool IsPowerForced() const;
  bool IsAnyRingEnabled() const;

  LaneAdapter adapter;
  bool icmEnabled = true;  // If so, it must be told that the driver is ready.
  uint8_t updatePad = 0;
  size_t frames = 0;      // Taken from the transmit ring.
  size_t violations = 0;  // Bad CRCs, malformed frames, unknown registers.
  Faults faults;

 private:
  static constexpr size_t MostFrameDwords = 64;

  struct Ring {
    uint32_t baseLow = 0;
    uint32_t baseHigh = 0;
    uint32_t size = 0;
    uint32_t options = 0;
    uint16_t consumer = 0;
    uint16_t producer = 0;
  };
  // Without its CRC, and in the processor's byte order.
  struct Frame {
    nhi::Pdf kind{};
    size_t count = 0;
    std::array<uint32_t, MostFrameDwords> dwords{};
  };

  bool AccessConfig(BusAccess& access);
  uint32_t* PlainRegister(uint64_t offset);
  uint32_t ReadRegister(uint64_t offset);
  void WriteRegister(uint64_t offset, uint32_t value);
  bool IsRunning(const Ring& ring) const;
  void Transmit();
  std::optional<Frame> TakeFrame();
  std::optional<Frame> Answer(Frame request);
  void DeliverWaitingFrames();
  bool Deliver(const Frame& frame, uint16_t claimedLength);

  PciConfig config_{Location, PciConfig::Intel, 0x9A1B};
  Ring transmit_;
  Ring receive_;
  bool driverReady_ = false;
  size_t waitingEvents_ = 0;
  std::optional<Frame> waitingAnswer_;
};

}  // namespace qyx::board
