// The setup variables of a new laptop.
#include "board/defaults/defaults.h"
#include "board/defaults/setup_settings.h"

namespace qyx::board {

EFI_STATUS AddSetupDefaults(Defaults& defaults) {
  TRY(defaults.Variable(SetupVariable, DefaultSetup));
  for (const auto& variable : {PlatformSetupVariable, SaSetupVariable, MeSetupVariable,
                               CpuSetupVariable, PchSetupVariable, SetupCpuFeaturesVariable})
    TRY(defaults.Variable(variable, TRY(Bytes::WithSize(variable.size))));
  return EFI_SUCCESS;
}

}  // namespace qyx::board
