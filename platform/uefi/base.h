// The types that every UEFI 2.8 and PI 1.7 declaration is made of.
#pragma once

#include <cstddef>
#include <cstdint>

#define EFIAPI __attribute__((ms_abi))
#define PACKED __attribute__((packed))

// Any byte but 0 is true. Other images are not bound to 0 and 1, so this cannot be `bool`.
using BOOLEAN = uint8_t;

using EFI_HANDLE = struct OpaqueHandle*;
using EFI_EVENT = struct OpaqueEvent*;
using EFI_PHYSICAL_ADDRESS = uint64_t;
using EFI_VIRTUAL_ADDRESS = uint64_t;

using EFI_TPL = size_t;
inline constexpr EFI_TPL TPL_APPLICATION = 4;
inline constexpr EFI_TPL TPL_CALLBACK = 8;
inline constexpr EFI_TPL TPL_NOTIFY = 16;
inline constexpr EFI_TPL TPL_HIGH_LEVEL = 31;

inline constexpr uint64_t EFI_ERROR_BIT = uint64_t{1} << 63;

// A type of its own, so that a status is never mistaken for a number or dropped by accident.
enum class [[nodiscard]] EFI_STATUS : uint64_t {
  EFI_SUCCESS = 0,

  EFI_WARN_UNKNOWN_GLYPH = 1,
  EFI_WARN_DELETE_FAILURE = 2,
  EFI_WARN_WRITE_FAILURE = 3,
  EFI_WARN_BUFFER_TOO_SMALL = 4,
  EFI_WARN_STALE_DATA = 5,

  EFI_LOAD_ERROR = EFI_ERROR_BIT | 1,
  EFI_INVALID_PARAMETER = EFI_ERROR_BIT | 2,
  EFI_UNSUPPORTED = EFI_ERROR_BIT | 3,
  EFI_BAD_BUFFER_SIZE = EFI_ERROR_BIT | 4,
  EFI_BUFFER_TOO_SMALL = EFI_ERROR_BIT | 5,
  EFI_NOT_READY = EFI_ERROR_BIT | 6,
  EFI_DEVICE_ERROR = EFI_ERROR_BIT | 7,
  EFI_WRITE_PROTECTED = EFI_ERROR_BIT | 8,
  EFI_OUT_OF_RESOURCES = EFI_ERROR_BIT | 9,
  EFI_VOLUME_CORRUPTED = EFI_ERROR_BIT | 10,
  EFI_VOLUME_FULL = EFI_ERROR_BIT | 11,
  EFI_NO_MEDIA = EFI_ERROR_BIT | 12,
  EFI_MEDIA_CHANGED = EFI_ERROR_BIT | 13,
  EFI_NOT_FOUND = EFI_ERROR_BIT | 14,
  EFI_ACCESS_DENIED = EFI_ERROR_BIT | 15,
  EFI_NO_RESPONSE = EFI_ERROR_BIT | 16,
  EFI_NO_MAPPING = EFI_ERROR_BIT | 17,
  EFI_TIMEOUT = EFI_ERROR_BIT | 18,
  EFI_NOT_STARTED = EFI_ERROR_BIT | 19,
  EFI_ALREADY_STARTED = EFI_ERROR_BIT | 20,
  EFI_ABORTED = EFI_ERROR_BIT | 21,
  EFI_ICMP_ERROR = EFI_ERROR_BIT | 22,
  EFI_TFTP_ERROR = EFI_ERROR_BIT | 23,
  EFI_PROTOCOL_ERROR = EFI_ERROR_BIT | 24,
  EFI_INCOMPATIBLE_VERSION = EFI_ERROR_BIT | 25,
  EFI_SECURITY_VIOLATION = EFI_ERROR_BIT | 26,
  EFI_CRC_ERROR = EFI_ERROR_BIT | 27,
  EFI_END_OF_MEDIA = EFI_ERROR_BIT | 28,
  EFI_END_OF_FILE = EFI_ERROR_BIT | 31,
  EFI_INVALID_LANGUAGE = EFI_ERROR_BIT | 32,
  EFI_COMPROMISED_DATA = EFI_ERROR_BIT | 33,
};
using enum EFI_STATUS;

// Warnings are not failures.
constexpr bool Failed(EFI_STATUS status) {
  return (static_cast<uint64_t>(status) & EFI_ERROR_BIT) != 0;
}
constexpr bool Succeeded(EFI_STATUS status) { return !Failed(status); }

// Byte-aligned, because GUIDs lie at odd offsets in IFR, device paths and flash records. A
// naturally aligned record that has one after a narrower field says `alignas(4)` on it.
struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  constexpr bool operator==(const EFI_GUID&) const = default;
} PACKED;
static_assert(sizeof(EFI_GUID) == 16);

// Never defined: reaching it stops the compilation of a malformed literal.
void MalformedLiteral();

// "8be4df61-93ca-11d2-aa0d-00e098032b8c"_guid
consteval EFI_GUID operator""_guid(const char* text, size_t length) {
  if (length != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    MalformedLiteral();
  auto hex = [text](size_t at, size_t digits) {
    uint32_t value = 0;
    for (size_t i = at; i < at + digits; ++i) {
      const int digit = text[i] | 0x20;
      if ((digit < '0' || digit > '9') && (digit < 'a' || digit > 'f'))
        MalformedLiteral();
      value = value << 4 | static_cast<uint32_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
    }
    return value;
  };
  EFI_GUID guid{hex(0, 8), static_cast<uint16_t>(hex(9, 4)), static_cast<uint16_t>(hex(14, 4)), {}};
  for (size_t i = 0; i < 8; ++i)
    guid.Data4[i] = static_cast<uint8_t>(hex((i < 2 ? 19 : 20) + 2 * i, 2));
  return guid;
}

// Four characters in memory order: "QFDM"_signature
using Signature = uint32_t;
consteval Signature operator""_signature(const char* text, size_t length) {
  if (length != 4)
    MalformedLiteral();
  return static_cast<Signature>(text[0] | text[1] << 8 | text[2] << 16 | text[3] << 24);
}

struct LIST_ENTRY {
  LIST_ENTRY* ForwardLink;
  LIST_ENTRY* BackLink;
};

struct EFI_TIME {
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  uint8_t Pad1;
  uint32_t Nanosecond;
  int16_t TimeZone;
  uint8_t Daylight;
  uint8_t Pad2;
};
static_assert(sizeof(EFI_TIME) == 16);

struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);
