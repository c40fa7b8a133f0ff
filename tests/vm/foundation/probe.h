// What the two probe drivers record for FoundationTest.
#pragma once

#include "board/devices/history.h"
#include "platform/uefi/base.h"

namespace qyx::test {

inline constexpr EFI_GUID ProbeWaypoint = "91d07c3e-5a48-4f6b-8e12-b7c4a9f3d065"_guid;

// Erases and writes the second block of the write window, from SMM.
inline constexpr uint8_t ProbeFlashSwSmi = 0x55;

// In reserved memory, where SMM may still write once it is locked.
struct ProbeRecord {
  static constexpr EFI_GUID Guid = "e6b3529a-0f7d-4c81-93a5-2d8e41c7b6f0"_guid;

  // At each of the two notifications of SMI 0xA0.
  struct Moment {
    uint16_t lastPostCode;
    bool ecInAcpiMode;

    bool operator==(const Moment&) const = default;
  };
  board::History<Moment, 8> notifications;

  board::History<uint32_t, 8> waypointPriorities;
  uint32_t beforeBootCount = 0;
  EFI_TPL beforeBootTpl = 0;

  uint32_t flashSmiCount = 0;
  size_t flashSmiCpu = 0;
  EFI_STATUS flashStatus = EFI_NOT_STARTED;
};

}  // namespace qyx::test
