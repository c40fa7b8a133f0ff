#include "library/firmware_info/setup_options.h"

#include "library/variable/variable.h"
#include "platform/runtime/variable.h"

namespace qyx {

Result<SetupVariableHead> CopySetupVariable() {
  const Bytes setup = TRY(VarLibGetVariable2(SetupVariable));
  if (setup.size() < sizeof(SetupVariableHead))
    return EFI_BAD_BUFFER_SIZE;
  return ReadAt<SetupVariableHead>(setup);
}

Result<bool> UsesNativeResolution() {
  const Bytes setup = TRY(ReadVariable(SetupVariable));
  return WantsNativeResolution(TRY(SetupFields.nativeResolution.In(setup)));
}

uint8_t GetSetupOption121(Option121Source source) {
  if (source == Option121Source::Fixed)
    return DefaultSetupOption121;
  static_assert(LiesInSetupHead(SetupFields.option121));
  const auto setup = CopySetupVariable();
  return setup ? *SetupFields.option121.In(*setup) : DefaultSetupOption121;
}

}  // namespace qyx
