// The ports, commands and RAM of the embedded controller and of the keyboard controller, as the
// drivers and the board's models know them.
#pragma once

#include "platform/hardware/io.h"
#include "platform/runtime/bits.h"

namespace qyx {

struct EcChannel {
  Port8 status;  // Written, it takes the commands.
  Port8 data;
};

inline constexpr EcChannel MainEcChannel{Port8{0x66}, Port8{0x62}};
inline constexpr EcChannel SecondEcChannel{Port8{0x6C}, Port8{0x68}};
inline constexpr EcChannel KeyboardControllerChannel{Port8{0x64}, Port8{0x60}};

// In the status port of every channel.
inline constexpr uint8_t OutputBufferFull = Bit(0);
inline constexpr uint8_t InputBufferFull = Bit(1);
// Of the keyboard controller: the byte waiting is the mouse's.
inline constexpr uint8_t OutputFromAux = Bit(5);

namespace ec_command {
// Of the embedded controller, on its main channel unless said otherwise.
inline constexpr uint8_t RetimerUpdate = 0x1D;
inline constexpr uint8_t IdleControl = 0x45;
inline constexpr uint8_t IdleOn = 0x20;
inline constexpr uint8_t IdleOff = 0x21;
inline constexpr uint8_t ReadVersion = 0x51;           // Three bytes.
inline constexpr uint8_t SecondChannelControl = 0x55;  // On the second channel.
inline constexpr uint8_t AcpiModeControl = 0x59;
inline constexpr uint8_t AcpiModeOn = 0xE8;
inline constexpr uint8_t AcpiModeOff = 0xE9;
inline constexpr uint8_t QueryEvent = 0x70;
inline constexpr uint8_t ReadRam = 0x80;
inline constexpr uint8_t WriteRam = 0x81;

// Of the keyboard controller.
inline constexpr uint8_t KbcReadCommandByte = 0x20;
inline constexpr uint8_t KbcWriteCommandByte = 0x60;
inline constexpr uint8_t KbcDisableAux = 0xA7;
inline constexpr uint8_t KbcEnableAux = 0xA8;
inline constexpr uint8_t KbcDisableKeyboard = 0xAD;
inline constexpr uint8_t KbcEnableKeyboard = 0xAE;
inline constexpr uint8_t KbcWriteToAux = 0xD4;
}  // namespace ec_command

// The mouse's answers to what it is sent.
inline constexpr uint8_t AuxAcknowledge = 0xFA;
inline constexpr uint8_t AuxResend = 0xFE;

namespace ec_ram {
inline constexpr uint8_t PlatformFlags = 0x8D;
inline constexpr uint8_t PowerStatus = 0xA3;
inline constexpr uint8_t AcPresent = Bit(7);
inline constexpr uint8_t RemainingCapacity = 0xC2;  // 16 bits.
inline constexpr uint8_t FullCapacity = 0xCC;       // 16 bits.
}  // namespace ec_ram

}  // namespace qyx
