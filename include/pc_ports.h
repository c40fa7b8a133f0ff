// The devices of every PC that the drivers reach, as they and the board's model know them: channel
// 2 of the interval timer with the speaker's gate, the master interrupt mask, and the CMOS banks.
#pragma once

#include "platform/hardware/io.h"
#include "platform/runtime/bits.h"

namespace qyx {

inline constexpr Port8 PitChannel2{0x42};
inline constexpr Port8 PitControl{0x43};
inline constexpr uint32_t PitTicksPerMillisecond = 1193;

// Of `PitControl`: the channel in the top two bits, and below them its access and mode.
inline constexpr uint8_t PitChannelMask = 0xC0;
inline constexpr uint8_t PitSelectChannel2 = 0x80;
inline constexpr uint8_t PitModeMask = 0x3F;
inline constexpr uint8_t PitOneShotMode = 0x30;  // Low then high byte, mode 0.
// Low then high byte, mode 3: the speaker's tone.
inline constexpr uint8_t PitSquareWaveMode = 0x36;
// Makes the next read of `PitChannel2` give channel 2's status.
inline constexpr uint8_t PitLatchChannel2Status = 0xE8;

inline constexpr Port8 SpeakerControl{0x61};
inline constexpr uint8_t Channel2Gate = Bit(0);
inline constexpr uint8_t SpeakerOn = Bit(1);
inline constexpr uint8_t Channel2Output = Bit(5);

inline constexpr Port8 MasterInterruptMask{0x21};
inline constexpr uint8_t KeyboardIrq = Bit(1);

// Battery-backed bytes behind an index port and the data port after it.
struct CmosBank {
  Port8 index;
  Port8 data;
};

inline constexpr CmosBank StandardCmos{Port8{0x70}, Port8{0x71}};
inline constexpr CmosBank ExtendedCmos{Port8{0x72}, Port8{0x73}};

}  // namespace qyx
