// The sideband channel of a lane adapter of the host router, through which the router and its
// retimers are reached: as the retimer update and the board's model know it.
#pragma once

#include "platform/runtime/bits.h"
#include "platform/uefi/base.h"

namespace qyx::sideband {

// Dwords in the adapter's configuration space.
inline constexpr uint16_t Control = 128;
inline constexpr uint16_t Data = 129;

// Of `Control`.
inline constexpr BitField Number{0, 8};
inline constexpr BitField Length{8, 8};  // In bytes.
inline constexpr BitField Target{16, 3};
inline constexpr BitField Index{20, 3};  // Of the retimer.
inline constexpr uint32_t IsWrite = Bit(24);
inline constexpr uint32_t NoResponse = Bit(25);
// Either of them fails the transfer.
inline constexpr uint32_t ErrorBits = NoResponse | Bit(26);
inline constexpr uint32_t Pending = Bit(31);

// Of `Target`.
inline constexpr uint32_t TargetRouter = 0;
inline constexpr uint32_t TargetRetimer = 2;

// What is written to the opcode register of a router's own sideband interface or of a retimer.
enum class Opcode : uint32_t {
  // For the router's own sideband interface.
  OfflineMode = "LSEN"_signature,
  EnumerateRetimers = "ENUM"_signature,
  // For a retimer.
  SetInboundTransmitter = "LSUP"_signature,
  UnsetInboundTransmitter = "USUP"_signature,
  SetNvmOffset = "BOPS"_signature,
  WriteNvmBlock = "BLKW"_signature,
  AuthenticateNvm = "AUTH"_signature,
  ReadNvm = "AFRR"_signature,
};

// What replaces an opcode in its register once it has run. Until then the opcode itself stays.
inline constexpr uint32_t AnswerDone = 0;
inline constexpr uint32_t AnswerUnsupported = "!CMD"_signature;
inline constexpr uint32_t AnswerError = "ERR "_signature;

}  // namespace qyx::sideband
