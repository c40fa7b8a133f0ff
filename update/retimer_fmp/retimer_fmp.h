// RetimerFmpDxe: offers the firmware of the Thunderbolt retimer for update.
#pragma once

#include "library/waypoint/waypoint.h"
#include "update/retimer_fmp/checks/retimer_sections.h"
#include "update/retimer_fmp/settings.h"

namespace qyx::retimer {

class RetimerFmp : public EFI_FIRMWARE_MANAGEMENT_PROTOCOL {
 public:
  explicit RetimerFmp(const Settings& settings);

  EFI_STATUS Start();

 private:
  using Progress = EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS;

  // What CheckImage answers and records.
  struct Refusal {
    uint32_t updatable;
    LAST_ATTEMPT_STATUS attempt;
    EFI_STATUS status;
  };

  // The version that the retimer reports after an update, or the failure. `attempt`, if there
  // is one, is recorded in place of what the status maps to.
  struct Outcome {
    Outcome(uint32_t version) : version(version) {}
    Outcome(EFI_STATUS failure, std::optional<LAST_ATTEMPT_STATUS> attempt = std::nullopt)
        : version(failure), attempt(attempt) {}

    Result<uint32_t> version;
    std::optional<LAST_ATTEMPT_STATUS> attempt;
  };

  void InstallRetimerFmp();

  EFI_STATUS RetimerFmpGetImageInfo(size_t* size, EFI_FIRMWARE_IMAGE_DESCRIPTOR* descriptor,
                                    uint32_t* descriptorVersion, uint8_t* descriptorCount,
                                    size_t* descriptorSize, uint32_t* packageVersion,
                                    char16_t** packageVersionName);
  const EFI_FIRMWARE_IMAGE_DESCRIPTOR& BuildRetimerDescriptor();
  Result<uint32_t> FindCurrentVersion() const;
  Result<uint32_t> ReadRetimerVersionToVariable() const;

  EFI_STATUS RetimerFmpCheckImage(uint8_t index, const void* image, size_t size,
                                  uint32_t* updatable);
  uint32_t CheckAndRecord(const void* image, size_t size);
  std::optional<Refusal> FindRefusal(const Capsule& capsule, const RetimerSections& sections,
                                     size_t imageSize);
  static std::optional<Refusal> RefusalFor(LAST_ATTEMPT_STATUS precondition);

  EFI_STATUS RetimerFmpSetImage(uint8_t index, const void* image, size_t size,
                                const void* vendorCode, Progress progress, char16_t** abortReason);
  EFI_STATUS UpdateAndRecord(const RetimerSections& sections, Progress progress) const;
  Outcome WriteRetimer(const RetimerSections& sections, Progress progress) const;

  Settings settings_;
  WaypointHook beforeBoot_;
  std::optional<EFI_FIRMWARE_IMAGE_DESCRIPTOR> descriptor_;
  String versionName_;
};

}  // namespace qyx::retimer
