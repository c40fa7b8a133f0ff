// The host router's native host interface: its registers, the descriptors of its rings and the
// control packets on them, as the retimer update and the board's model know them.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx::nhi {

// In the function's PCI configuration space.
inline constexpr uint16_t PowerStatus = 0xC8;
inline constexpr uint32_t FirmwareReady = Bit(31);
inline constexpr uint16_t PowerControl = 0xFC;
inline constexpr uint32_t ForcePower = Bit(1);

// In BAR 0: ring 0 of each direction, and the firmware's status.
struct RingRegisters {
  uint32_t baseLow;
  uint32_t baseHigh;
  uint32_t index;
  uint32_t size;
  uint32_t options;
};
inline constexpr RingRegisters TransmitRing{0x00000, 0x00004, 0x00008, 0x0000C, 0x19800};
inline constexpr RingRegisters ReceiveRing{0x08000, 0x08004, 0x08008, 0x0800C, 0x29800};
inline constexpr uint32_t FirmwareStatus = 0x39944;
inline constexpr uint32_t IcmEnabled = Bit(0);

// Of `index`.
inline constexpr BitField Consumer{0, 16};
inline constexpr BitField Producer{16, 16};
// Of `size`.
inline constexpr BitField SlotCount{0, 16};
inline constexpr BitField ReceiveFrameSize{16, 12};
// Of `options`.
inline constexpr uint32_t RingEnable = Bit(31);
inline constexpr uint32_t RawMode = Bit(30);

// Of the status dword of a descriptor.
inline constexpr BitField FrameLength{0, 12};
inline constexpr BitField FrameKind{12, 4};
inline constexpr uint32_t Done = Bit(21);
inline constexpr uint32_t Posted = Bit(22);

// The kinds of frame.
enum class Pdf : uint8_t { Read = 1, Write = 2, PlugEvent = 5, IcmRequest = 11, IcmResponse = 12 };

// The command of a request to the connection manager that says the driver is ready.
inline constexpr uint32_t IcmDriverReadyCommand = 3;

// Of the address dword of a control packet, the third of its header.
inline constexpr BitField Offset{0, 13};  // In dwords.
inline constexpr BitField Length{13, 6};  // In dwords.
inline constexpr BitField Port{19, 6};
inline constexpr BitField Space{25, 2};

enum class ConfigSpace : uint8_t { Path, Adapter, Router, Counters };

}  // namespace qyx::nhi
