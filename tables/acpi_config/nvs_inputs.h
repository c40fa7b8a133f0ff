// Everything that the NVS area is filled from, except the PCDs.
#pragma once

#include <array>
#include <optional>

#include "include/setup_variable.h"

namespace qyx::acpi_config {

// Copies of the setup variables that fields come from. One that cannot be read is all zeros.
struct SetupCopies {
  std::array<uint8_t, PlatformSetupVariable.size> platform;
  std::array<uint8_t, SaSetupVariable.size> sa;
  std::array<uint8_t, MeSetupVariable.size> me;
  std::array<uint8_t, CpuSetupVariable.size> cpu;
  std::array<uint8_t, PchSetupVariable.size> pch;
};

enum class SuperIo : uint8_t { None, ChipEA, ChipF4OrF1 };

struct NvsInputs {
  SetupCopies setup;

  size_t enabledProcessors;
  uint32_t processorSignature;
  uint64_t deviceEnableMask;
  bool acPresent;
  bool boardFeatures;  // `BoardFeaturesPcd`.
  SuperIo superIo;

  // The fields of those that are absent stay as they were handed over.
  std::optional<uint8_t> boardHookByte;
  std::optional<uint8_t> sataConfigByte;
  std::optional<std::array<uint32_t, 4>> boardTable;
};

}  // namespace qyx::acpi_config
