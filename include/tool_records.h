// The records that flash tools exchange through the command buffer, in the order of their commands.
#pragma once

#include <array>

#include "include/flash_device.h"
#include "platform/uefi/base.h"

namespace qyx {

using LongSignature = std::array<Signature, 2>;
inline constexpr LongSignature EmptyBufferSignature{"$BUF"_signature, "FER_"_signature};

// Commands 0x00 and 0x01, at EDI; the data follow. At ESI lie the vendor GUID and then the name.
struct ToolVariableTable {
  static constexpr std::array ExpectedSignature{"$Qyx"_signature, "$Var"_signature,
                                                "$Tbl"_signature};
  static constexpr uint8_t ExpectedVersion = 16;

  std::array<Signature, 3> signature = ExpectedSignature;
  uint32_t reserved1 = 0;
  uint32_t dataSize = 0;
  uint32_t attributes = 0;  // For a write, 0 means non-volatile with boot and runtime access.
  uint8_t reserved2[5] = {};
  uint8_t version = ExpectedVersion;
  uint8_t checksum = 0;  // For a write: it and the data add up to 0 modulo 256.
  uint8_t reserved3 = 0;
};
static_assert(sizeof(ToolVariableTable) == 32);

// Command 0x10, at EDI, where the buffer must have `RequiredSpace` bytes.
struct VersionRecord {
  static constexpr Signature ExpectedSignature = "$VER"_signature;
  static constexpr size_t RequiredSpace = 46;

  Signature signature = ExpectedSignature;
  uint8_t toolType = 0;
  uint8_t reserved[10] = {};
  std::array<char, 3> toolVersion = {};  // ASCII digits.
} PACKED;
static_assert(sizeof(VersionRecord) == 18);

// What command 0x10 leaves in AX for a tool that may go on.
inline constexpr uint16_t ToolPermitted = 0x100;

// The reply of command 0x10, written over the `VersionRecord`.
struct PowerRecord {
  uint8_t acPresent;  // 1 on AC.
  uint8_t batteryPercentage;
  uint8_t batteryLowThreshold;
  uint32_t oemHelp1;
  uint32_t oemHelp2;
  uint16_t oemVendorId;
} PACKED;
static_assert(sizeof(PowerRecord) == 13);

// Command 0x11, at EDI. Text that fills its field has no terminator.
struct ModelRecord {
  std::array<char16_t, 32> name;
  std::array<char16_t, 128> version;
};
static_assert(sizeof(ModelRecord) == 320);

// Command 0x11, at ESI. In the reply, entries follow.
struct ExtendedInfoHeader {
  static constexpr LongSignature ReplySignature{"$EXT"_signature, "INFO"_signature};

  LongSignature signature = EmptyBufferSignature;
  // In: the size of the whole record. Out: the number of entries, or the bytes that they need.
  uint32_t sizeOrCount = 0;
};
static_assert(sizeof(ExtendedInfoHeader) == 12);

enum class ExtendedInfoType : uint8_t {
  BuildTime = 2,      // UCS-2 text.
  TopSwapLayout = 4,  // A UINT32 count of `SwapRange`s.
};

struct ExtendedInfoEntry {
  ExtendedInfoType type;
  uint32_t length;  // Of the data that follow.
} PACKED;
static_assert(sizeof(ExtendedInfoEntry) == 5);

struct SwapRange {
  enum class Kind : uint8_t { Active = 0x1D, Backup = 0x1E, Second = 0x1F };

  Kind kind;
  uint32_t address;
  uint32_t size;
  uint32_t flashOffset;
} PACKED;
static_assert(sizeof(SwapRange) == 13);

// Command 0x12: a `ProtectRomMap` at EDI and a `PrivateRomMap` at ESI.
inline constexpr size_t RomMapRows = 40;
inline constexpr uint8_t EndOfRomMap = 0xFF;

struct ProtectRomRow {
  uint8_t type;
  uint32_t address;
  uint32_t size;

  static constexpr ProtectRomRow End() { return {EndOfRomMap, 0, 0}; }
  constexpr bool IsEnd() const { return type == EndOfRomMap; }
  constexpr bool operator==(const ProtectRomRow&) const = default;
} PACKED;
using ProtectRomMap = std::array<ProtectRomRow, RomMapRows>;
static_assert(sizeof(ProtectRomMap) == 360);

struct PrivateRomRow {
  uint32_t address;
  uint32_t size;

  static constexpr PrivateRomRow End() { return {EndOfRomMap, 0}; }
  constexpr bool IsEnd() const { return address == EndOfRomMap; }
  constexpr bool operator==(const PrivateRomRow&) const = default;
};
using PrivateRomMap = std::array<PrivateRomRow, RomMapRows>;
static_assert(sizeof(PrivateRomMap) == 320);

// Command 0x13, at EDI.
struct FlashPartInfo {
  uint8_t sizeCode;
  std::array<char, 31> firstName;
  FlashPartName secondName;
  uint32_t deviceId;
  uint32_t totalSize;  // In bytes, when `sizeCode` is `FlashSizeNotCoded`.
};
static_assert(sizeof(FlashPartInfo) == 72);

// Command 0x13, at ESI.
struct FlashBlockMap {
  uint16_t blockSize;  // In `FlashBlockUnit`s.
  uint16_t blockCount;
  uint16_t end = FlashDeviceContext::EndOfBlockMap;
};
static_assert(sizeof(FlashBlockMap) == 6);

// Command 0x16, at EDI, with a `CompletionAction` in CL.
enum class FinishMode : uint8_t { Stopped = 0, Normal = 1, Partial = 2 };
enum class CompletionAction : uint8_t { None = 0, ShutDown = 1, Reboot = 2, ChipsetReboot = 3 };

struct FinishRecord {
  static constexpr LongSignature ExpectedSignature{"$FIN"_signature, "ISHI"_signature};

  LongSignature signature = ExpectedSignature;
  uint32_t size = 13;
  FinishMode mode = FinishMode::Stopped;
} PACKED;
static_assert(sizeof(FinishRecord) == 13);

// Command 0x1E: rows at EDI, up to one whose type is `EndOfRomMap`.
struct WholeBiosRomRow {
  uint8_t type;
  uint32_t address = 0;
  uint32_t size = 0;
  uint32_t attributes = 0;

  constexpr bool IsEnd() const { return type == EndOfRomMap; }
  constexpr bool operator==(const WholeBiosRomRow&) const = default;
} PACKED;
static_assert(sizeof(WholeBiosRomRow) == 13);

// Command 0x21, at ESI, for a part whose code does not fit the codes of CL.
struct EcPartRecord {
  LongSignature signature = EmptyBufferSignature;
  uint32_t partCode = 0;
  uint8_t reserved[40] = {};
};
static_assert(sizeof(EcPartRecord) == 52);

// The types 0x50 to 0x5F are all accepted.
enum class ExtDataType : uint8_t {
  None = 0x00,
  VideoBios = 0x01,
  LogoUpdate = 0x54,
  SignatureCheck = 0x55,
  BiosGuardPackage = 'X',
  BiosGuardStatus = 'Z',
  Oem = 0xFF,
};

// Command 0x41, at ECX, where the buffer must have room for the reply.
struct ExtDataInputRecord {
  static constexpr Signature ExpectedSignature = "$EDI"_signature;

  Signature signature = ExpectedSignature;
  uint32_t size = 42;
  ExtDataType type = ExtDataType::None;
  uint8_t reserved = 0;
  uint32_t dataSize = 0;
  std::array<uint8_t, 28> data = {};
} PACKED;
static_assert(sizeof(ExtDataInputRecord) == 42);

// The reply of command 0x41, written over the input.
struct ExtDataOutputRecord {
  static constexpr Signature ExpectedSignature = "$EDO"_signature;
  static constexpr uint16_t AnyBlockSize = 0xFFFF;
  static constexpr uint16_t StatusHasValue = 0x2000;
  static constexpr uint16_t StatusUnsupported = 0x8000;

  Signature signature = ExpectedSignature;
  uint32_t size = 52;
  uint16_t blockSize = 0;
  uint32_t dataSize = 0;
  uint16_t status = 0;
  uint32_t value = 0;
  std::array<uint8_t, 32> data = {};
} PACKED;
static_assert(sizeof(ExtDataOutputRecord) == 52);

// Command 0x48. ECX holds one of these, or else the size of the image that is being sent.
inline constexpr uint32_t SecureFlashQuery = 0;
inline constexpr Signature SecureFlashEndQueries = "$SFL"_signature;
inline constexpr Signature SecureFlashRestrictWrites = "$SEC"_signature;

// Command 0x48, at EDI.
struct SecureFlashQueryRecord {
  static constexpr Signature ExpectedSignature = "$EXT"_signature;
  static constexpr Signature ReplySignature = "$EXO"_signature;
  static constexpr uint8_t ToolStagesImage = 1 << 0;

  Signature signature = ExpectedSignature;
  uint32_t size = 9;
  uint8_t flags = ToolStagesImage;
} PACKED;
static_assert(sizeof(SecureFlashQueryRecord) == 9);

// Command 0x48, at ESI; the chunks' entries follow.
struct SecureFlashChunkList {
  uint32_t count;
  uint32_t reserved = 0;
};

struct SecureFlashChunk {
  uint64_t size;
  uint64_t address;
};

enum class ComDataFunction : uint8_t { None = 0, Save = 1, BeginRead = 2, Restore = 3, Merge = 4 };

// Command 0x49, at ECX. Only `function` is input.
struct ComDataRecord {
  static constexpr Signature ReplySignature = "$CDO"_signature;
  static constexpr uint8_t SizeIs64KiB = 0x00;
  static constexpr uint8_t SizeIsGiven = 0xFD;
  static constexpr uint16_t StatusFailed = 0x8000;

  Signature signature = 0;
  uint32_t size = 0;
  ComDataFunction function = ComDataFunction::None;
  uint8_t sizeCode = 0;
  uint32_t regionSize = 0;
  uint16_t status = 0;
} PACKED;
static_assert(sizeof(ComDataRecord) == 16);

// Command 0x4B: the UINT32 at EDI.
inline constexpr uint32_t ComDataChunkSize = 4096;

// Command 0x84, in ECX. Each is a bit of the type mask, and the security level that it gives.
enum class AuthType : uint32_t {
  None = 0,
  Open = 0x02,
  BeforeReadyToBoot = 0x04,
  BeforeEndOfDxe = 0x08,
  SecureBootOn = 0x10,
  Password = 0x20,
  SecureBootOff = 0x40,
};

}  // namespace qyx
