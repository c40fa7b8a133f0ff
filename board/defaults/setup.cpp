// The setup variables of a new laptop.
#include <array>

#include "board/defaults/defaults.h"
#include "include/setup_variable.h"

namespace qyx::board {
namespace {

struct Setting {
  size_t offset;
  uint8_t value;
};

// Every other byte is zero.
constexpr std::array SetupSettings = {
    Setting{setup_offset::Option121, 2},
    Setting{setup_offset::FlashToolCheck, 1},
    Setting{setup_offset::Ipv4First, 1},
};

EFI_STATUS Seed(Defaults& defaults, const SetupVariableId& variable,
                std::span<const Setting> settings = {}) {
  Bytes content = TRY(Bytes::WithSize(variable.size));
  for (const auto& [offset, value] : settings)
    content[offset] = value;
  return defaults.Variable(variable, content);
}

}  // namespace

EFI_STATUS AddSetupDefaults(Defaults& defaults) {
  TRY(Seed(defaults, SetupVariable, SetupSettings));
  TRY(Seed(defaults, PlatformSetupVariable));
  TRY(Seed(defaults, SaSetupVariable));
  TRY(Seed(defaults, MeSetupVariable));
  TRY(Seed(defaults, CpuSetupVariable));
  TRY(Seed(defaults, PchSetupVariable));
  return Seed(defaults, SetupCpuFeaturesVariable);
}

}  // namespace qyx::board
