// The flash tools' way into SMM: the registers, commands and results of software SMI 0xEF, and the
// protocol through which other SMM drivers take part. The records are in tool_records.h; both are
// explained in docs/flash-tool-interface.md.
//
//   AL   `ToolSwSmi`; returns the low byte of the `ToolStatus`, which is 0 only for success
//   AH   the `ToolCommand`; returns ORed with the high byte of the `ToolStatus`
//   EBX  `ToolSignature`, or the session token while the interface is locked
//   ECX, EDX, ESI, EDI   the command's parameters; every record lies in the command buffer
#pragma once

#include "platform/uefi/smm.h"

namespace qyx {

inline constexpr uint8_t ToolSwSmi = 0xEF;
// "$Qyx", with the first character in the most significant byte.
inline constexpr uint32_t ToolSignature = 0x24517978;

// Other drivers may register numbers that have no name here.
enum class ToolCommand : uint8_t {
  ReadVariable = 0x00,
  WriteVariable = 0x01,
  GetNextVariable = 0x05,
  GetVersion = 0x10,  // EDI: a `VersionRecord`, answered with a `PowerRecord`.
  GetPlatformInfo = 0x11,
  GetRomMaps = 0x12,
  GetFlashPartInfo = 0x13,
  ReadFlash = 0x14,
  WriteFlash = 0x15,
  Finish = 0x16,
  GetPlatformTable = 0x17,
  SkipMicrocodeCheck = 0x1B,
  GetAtpInfo = 0x1C,
  GetWholeBiosRomMap = 0x1E,
  BootBlockHook = 0x1F,
  WriteEc = 0x20,
  GetEcPartInfo = 0x21,
  QueryExtData = 0x41,
  WriteExtData = 0x42,
  ReadExtData = 0x47,
  SecureFlash = 0x48,
  CommonData = 0x49,
  ReadCommonData = 0x4B,
  CheckImage = 0x4D,
  GetAuthStatus = 0x80,
  AuthLock = 0x81,
  AuthUnlock = 0x82,
  GetBuffers = 0x83,  // Returns the command buffer's address in ECX and its size in EDX.
  Authenticate = 0x84,
};

// What a caller loads into EAX.
constexpr uint32_t ToolRequest(ToolCommand command) {
  return static_cast<uint32_t>(command) << 8 | ToolSwSmi;
}

// For the EAX that comes back. Bit 15 tells nothing, because commands from 0x80 on have it anyway.
constexpr bool ToolCallSucceeded(uint64_t eax) { return static_cast<uint8_t>(eax) == 0; }

enum class ToolStatus : uint16_t {
  Success = 0x0000,
  Refused = 0x8001,
  BufferTooSmall = 0x8002,
  InvalidParameter = 0x8003,
  NotLocked = 0x8005,
  OutOfResources = 0x8007,
  VariableNotFound = 0x8010,
  VariableInvalidParameter = 0x8011,
  VariableChecksumMismatch = 0x8012,
  VariableTableVersion = 0x8013,
  VariableError = 0x8014,
  FlashError = 0x8020,
  NoModelInfo = 0x8021,
  RomMapDoesNotFit = 0x8022,
  ReadWriteFailed = 0x8024,
  ProgramFailed = 0x8025,
  EraseFailed = 0x8026,
  WriteProtected = 0x8029,
  AccessDenied = 0x802A,
  OutsideBuffer = 0x802B,
  WrongPassword = 0x802C,
  NotSupported = 0x80EF,
};

// A handler's result is `ToolChainContinue`, `ToolChainDone`, a failing `ToolStatus` (known by
// `ToolStatusBit`), or an EFI_STATUS that the dispatcher maps to one. Only the first goes on.
inline constexpr size_t ToolChainContinue = 0;
inline constexpr size_t ToolChainDone = 0x1001;
inline constexpr size_t ToolStatusBit = 0x8000;

struct ToolHandlerEntry;
using ToolHandler = size_t(EFIAPI*)(LIST_ENTRY* chain, ToolHandlerEntry* entry);

// One link of a command's chain, which runs by descending priority.
struct ToolHandlerEntry {
  static constexpr Signature ExpectedSignature = "TSMR"_signature;

  Signature signature;
  LIST_ENTRY link;
  ToolHandler handler;
  uint8_t priority;
};
static_assert(sizeof(ToolHandlerEntry) == 40);

// In the SMM database. No member takes the protocol itself.
struct ToolSmiProtocol {
  static constexpr EFI_GUID Guid = "6c23a1ef-2cb7-4a60-8f8c-08a3de8d7acf"_guid;

  uint64_t Size;
  // EFI_UNSUPPORTED when the command's group is off, EFI_ALREADY_STARTED for a priority in use.
  EFI_STATUS(EFIAPI* RegisterCommand)(ToolCommand command, ToolHandler handler, uint8_t priority);
  // Removes the handlers from priority `low` to `high`. EFI_NOT_FOUND when the command has none.
  EFI_STATUS(EFIAPI* UnregisterCommand)(ToolCommand command, uint8_t low, uint8_t high);
  size_t(EFIAPI* ExecuteCommand)(ToolCommand command);
  // The registers of the processor that made the current call.
  uint32_t(EFIAPI* ReadCpuRegister)(EFI_SMM_SAVE_STATE_REGISTER name);
  EFI_STATUS(EFIAPI* WriteCpuRegister)(EFI_SMM_SAVE_STATE_REGISTER name, uint32_t value);
  // True also for a range that wraps; false for an empty one.
  BOOLEAN(EFIAPI* OverlapsSmram)(uint64_t address, uint64_t size);
  // False for an empty range. In a build without that buffer, true for any range outside SMRAM.
  BOOLEAN(EFIAPI* IsInCommandBuffer)(uint64_t address, uint64_t size);
  EFI_STATUS(EFIAPI* GetAuthStatusInfo)(uint32_t* authTypeMask, uint32_t* securityLevel);
  // Zeros for a buffer that the build does not have.
  EFI_STATUS(EFIAPI* GetCommandBuffer)(uint64_t* address, uint64_t* size);
  EFI_STATUS(EFIAPI* GetImageBuffer)(uint64_t* address, uint64_t* size);
  BOOLEAN(EFIAPI* IsInImageBuffer)(uint64_t address, uint64_t size);
  // The result of the handler that stopped the chain, 0 for success, or EFI_NOT_FOUND.
  size_t(EFIAPI* ExecuteCommandRange)(ToolCommand command, uint8_t low, uint8_t high);
};
static_assert(sizeof(ToolSmiProtocol) == 104);

}  // namespace qyx
