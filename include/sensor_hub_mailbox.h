// The mailbox of the integrated sensor hub, as the chipset's transport and the board's model know
// it. Its packets have the header of the management engine's.
#pragma once

#include "include/me_host_interface.h"
#include "platform/hardware/pci.h"

namespace qyx::ish {

inline constexpr PciFunction Function{0, 18, 0};
inline constexpr uint16_t PchHDeviceId = 0x43FC;
inline constexpr uint16_t PchLpDeviceId = 0xA0FC;
inline constexpr uint64_t RegisterBytes = 4 * KiB;

// From the BAR.
inline constexpr uint64_t FirmwareStatus = 0x34;
inline constexpr uint64_t HostCommunication = 0x38;
inline constexpr uint64_t OutboundDoorbell = 0x48;
inline constexpr uint64_t InboundDoorbell = 0x54;
inline constexpr uint64_t InboundHeader = 0x60;  // The payload follows.
inline constexpr uint64_t OutboundHeader = 0xE0;
inline constexpr uint64_t RemapControl = 0x368;
inline constexpr uint64_t ClockFrequency = 0x36C;

inline constexpr uint32_t FirmwareReady = 0xF000;  // All of these bits.
inline constexpr uint32_t HostReady = Bit(7);      // Of `HostCommunication`.
inline constexpr uint32_t HostClockValid = Bit(1);
inline constexpr uint32_t RemapEnable = Bit(0);
inline constexpr uint32_t ClockHertz = 24'000'000;

// In both doorbells.
inline constexpr uint32_t Busy = Bit(31);
inline constexpr BitField DoorbellLength{0, 10};
inline constexpr BitField MessageClass{10, 4};
inline constexpr BitField ManagementCommand{16, 4};
inline constexpr uint32_t ClientClass = 1;
inline constexpr uint32_t ManagementClass = 3;
inline constexpr uint32_t ReceivedCommand = 2;  // The hub's answer to a client's message.
inline constexpr uint32_t ResetCommand = 3;
inline constexpr uint32_t ResetDoneCommand = 4;

inline constexpr size_t LargestPayload = 124;

constexpr uint32_t Doorbell(uint32_t messageClass, size_t length, uint32_t command = 0) {
  return ManagementCommand.With(MessageClass.With(DoorbellLength.With(Busy, length), messageClass),
                                command);
}

}  // namespace qyx::ish
