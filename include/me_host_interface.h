// The management engine's host interface: its registers, the packets that go through it, and the
// status that the engine shows. As the chipset's transport and the board's model know them.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx {

// The first DWORD of each packet, also of those through the sensor hub's mailbox.
struct MePacketHeader {
  static constexpr BitField MeAddress{0, 8};
  static constexpr BitField HostAddress{8, 8};
  static constexpr BitField Length{16, 9};       // Of the payload, in bytes.
  static constexpr uint32_t Complete = Bit(31);  // On the last packet of a message.
};

namespace heci {

// Functions 0 to 7 of this device are the engine's interfaces; the first is the main one.
inline constexpr uint8_t PciDevice = 22;

// From the BAR of each function.
inline constexpr uint64_t WriteWindow = 0x00;
inline constexpr uint64_t HostControl = 0x04;
inline constexpr uint64_t ReadWindow = 0x08;
inline constexpr uint64_t MeControl = 0x0C;
inline constexpr uint64_t RegisterBytes = 16;

// In both control registers.
inline constexpr uint32_t InterruptStatus = Bit(1);
inline constexpr uint32_t InterruptGenerate = Bit(2);
inline constexpr uint32_t Ready = Bit(3);
inline constexpr uint32_t Reset = Bit(4);
inline constexpr BitField ReadPointer{8, 8};
inline constexpr BitField WritePointer{16, 8};
inline constexpr BitField Depth{24, 8};  // In DWORDs.

// The engine's firmware status, in the configuration space of the first function.
inline constexpr uint16_t FirmwareStatus1 = 0x40;
inline constexpr uint16_t FirmwareStatus4 = 0x64;
inline constexpr BitField OperationMode{16, 4};  // Of status 1.
inline constexpr uint32_t DisabledOperation = 3;

// What the main interface's fixed client is asked about the engine's region of the flash.
inline constexpr uint8_t FixedClient = 7;
inline constexpr uint32_t UnlockQuery = 0x0CFF;
inline constexpr uint32_t UnlockRequest = 0x10FF;

}  // namespace heci

}  // namespace qyx
